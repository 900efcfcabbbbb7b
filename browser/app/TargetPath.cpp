#include "browser/app/TargetPath.h"

#include <filesystem>
#include <system_error>

namespace pelko {

std::string resolve_target(const std::string& target, const std::string& working_folder) {
    if (target.empty() || target[0] == '/' || working_folder.empty()) return target;
    std::error_code ec;
    std::filesystem::path candidate = std::filesystem::path(working_folder) / target;
    if (!std::filesystem::is_regular_file(candidate, ec)) return target;
    return candidate.lexically_normal().string();
}

}  // namespace pelko
