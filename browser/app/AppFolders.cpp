/*
 * Finds the browser's data and program folders from environment variables and the executable's
 * location, then creates the data folders. locate reads variables only through the given
 * Environment and touches the disk only to test for an installed share folder; create must be
 * called afterwards to make data and temp exist.
 */
#include "browser/app/AppFolders.h"

#include <filesystem>
#include <system_error>

namespace pelko {

namespace {

std::string non_empty(const char* value) { return value != nullptr ? std::string(value) : std::string(); }

std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path result = std::filesystem::absolute(path, ec);
    // On an error the path is returned as given; otherwise ".." and "." parts are resolved
    // lexically.
    return ec ? path : result.lexically_normal().string();
}

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

AppFolders AppFolders::locate(const Environment& environment, const std::string& executable_dir,
                              const std::string& source_resources) {
    AppFolders folders;
    // PELKO_DATA_DIR wins; else XDG_DATA_HOME + "/Pelko"; else HOME + "/.local/share/Pelko"; with
    // neither set, "./.local/share/Pelko" made absolute.
    std::string data = non_empty(environment("PELKO_DATA_DIR"));
    if (!data.empty()) {
        folders.data_overridden = true;
    } else {
        std::string base = non_empty(environment("XDG_DATA_HOME"));
        if (base.empty()) {
            std::string home = non_empty(environment("HOME"));
            base = (home.empty() ? std::string(".") : home) + "/.local/share";
        }
        data = base + "/Pelko";
    }
    // temp and favorites are derived after the slash is stripped, so they never contain "//".
    folders.data = without_trailing_slash(absolute(data));
    folders.temp = folders.data + "/TEMP";
    folders.favorites = folders.data + "/Favorites";

    std::string program = non_empty(environment("PELKO_PROGRAM_DIR"));
    if (program.empty()) {
        std::error_code ec;
        std::string installed = executable_dir + "/../share/pelko";
        // An installed layout, bin and share side by side, is preferred; otherwise the source
        // tree's resources are used.
        program = std::filesystem::is_directory(installed, ec) ? installed : source_resources;
    }
    folders.program = without_trailing_slash(absolute(program));
    folders.web_extensions = absolute(executable_dir + "/../lib/pelko/web-extensions");
    return folders;
}

bool AppFolders::create(std::string& error) const {
    for (const std::string* folder : {&data, &temp}) {
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        // The is_directory check catches a path that exists but is a file; the error names the
        // first folder that fails, and favorites is not created here.
        if (ec || !std::filesystem::is_directory(*folder, ec)) {
            error = *folder + ": " + (ec ? ec.message() : std::string("not a folder"));
            return false;
        }
    }
    return true;
}

}  // namespace pelko
