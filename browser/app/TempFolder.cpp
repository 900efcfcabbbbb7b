/*
 * Deletes the files directly in one folder and counts what it removed.
 */
#include "browser/app/TempFolder.h"

#include <filesystem>
#include <system_error>

namespace pelko {

int empty_temp_folder(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // A missing or unreadable folder removes nothing.
    if (ec) return 0;
    for (const auto& entry : it) {
        std::error_code entry_ec;
        // An entry whose type check fails is not taken as a folder and goes on to remove, where a
        // failure is just not counted.
        if (entry.is_directory(entry_ec)) continue;
        if (std::filesystem::remove(entry.path(), entry_ec)) ++removed;
    }
    return removed;
}

}  // namespace pelko
