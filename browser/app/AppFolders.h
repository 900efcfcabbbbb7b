#pragma once

#include <functional>
#include <string>

namespace pelko {

// The browser's folders, fixed at start-up. Paths are UTF-8 file-system paths.
//   data:      PELKO_DATA_DIR, else $XDG_DATA_HOME/Pelko, else ~/.local/share/Pelko
//   temp:      data + "/TEMP" (emptied at exit)
//   favorites: data + "/Favorites"
//   program:   PELKO_PROGRAM_DIR, else <prefix>/share/pelko beside the program, else the
//              source tree's resources (a run from the build folder)
//   web_extensions: <program's folder>/../lib/pelko/web-extensions, where the build and
//              the installation both put our web process extension
// The memo folder is a setting; see StartupDefaults. Plain data: any thread.
class AppFolders {
public:
    using Environment = std::function<const char*(const char*)>;

    // `executable_dir` is the folder of the running program; `source_resources` the
    // resources folder of the source tree.
    static AppFolders locate(const Environment& environment, const std::string& executable_dir,
                             const std::string& source_resources);

    // Creates the data and temp folders when missing. False with a reason in `error`.
    bool create(std::string& error) const;

    // True when the data folder came from PELKO_DATA_DIR (tests, several users).
    bool data_overridden = false;
    std::string data;
    std::string temp;
    std::string favorites;
    std::string program;
    std::string web_extensions;
};

}  // namespace pelko
