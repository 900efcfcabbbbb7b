#pragma once

#include <optional>
#include <string>

#include "foundation/fs/FileSystem.h"

namespace pelko {

// Pelko's desktop entry, which associations name. An installed Pelko has it
// (share/applications/pelko.desktop); a Pelko run from its build folder writes one for
// itself into the user's applications folder the first time it takes a type, so that the
// desktop can start it. UI thread only.
class DesktopEntry {
public:
    static constexpr char kId[] = "pelko.desktop";

    // The entry's text for a program file (absolute path): it opens one address or file
    // per start and lists the types of the "関連付け" page. Nullopt for a path that an
    // entry cannot hold (a line break).
    static std::optional<std::string> text_for(const std::string& program_path);

    // The Exec value for a program file: quoted and escaped as desktop entries need, with
    // " %u" after it; nullopt for a path with a line break.
    static std::optional<std::string> exec_for(const std::string& program_path);

    // When GIO knows no entry by that id, writes one for `program_path` into
    // `<data_home>/applications`. True when the entry exists afterwards.
    static bool ensure(const std::string& data_home, const std::string& program_path, tarn::FileSystem& fs);
};

}  // namespace pelko
