#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelko {

// Internet shortcut files (".url"): a few lines of text in Shift_JIS.

// The extension of a shortcut file.
inline constexpr const char kShortcutExtension[] = ".url";

// The bytes the browser writes for an address (Shift_JIS): "[DEFAULT]", "BASEURL=<address>",
// "[InternetShortcut]", "URL=<address>", each line ended by CR LF.
std::string shortcut_bytes(std::string_view address);

// The value of the key URL in the section InternetShortcut (names compared without case,
// blanks around the value removed), as long as the line is; nullopt without one.
std::optional<std::string> shortcut_url_of(std::string_view bytes);

// The URL of a shortcut file (UTF-8 path), "about:blank" when the file cannot be read or
// has no URL key. Only regular files are read.
std::string read_shortcut_url(const std::string& path_utf8);

}  // namespace pelko
