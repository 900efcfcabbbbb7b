#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "browser/app/OpenPathHost.h"

namespace pelko {

// How OpenPath treats a text: by exact, case-sensitive address prefix or file extension.
enum class PathKind {
    Address,   // "http:", "https:", "ftp:", "file:"
    MemoFile,  // ".pmo"
    HtmlFile,  // ".html", ".htm"
    Shortcut,  // ".url"
    Other,
};

// Longest address taken from an Internet shortcut.
inline constexpr std::size_t kMaxShortcutUrl = 260;

PathKind classify_path(std::string_view text);

// The extension of the last path component ("/" or "\" separated), from its last dot on;
// empty when it has none.
std::string_view path_extension(std::string_view text);

// The URL key of the [InternetShortcut] section (names compared without case, value
// trimmed, at most kMaxShortcutUrl bytes). "about:blank" when the file or key is missing.
std::string read_shortcut_url(const std::string& path_utf8);

// Opens an address or file given by the user, the shell or a second start. `text` is
// Shift_JIS. Addresses, HTML files and anything unknown open in a new tab (true); a memo
// file is imported (true); a shortcut opens its URL in a new tab and focuses the layer, and
// answers false (also when its URL is empty, then nothing opens). UI thread only.
bool open_path(std::string_view text, OpenPathHost& host);

}  // namespace pelko
