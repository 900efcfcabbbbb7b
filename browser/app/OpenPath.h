#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "browser/app/OpenPathHost.h"
#include "browser/favorites/InternetShortcut.h"

namespace pelko {

// How OpenPath treats a text: by exact, case-sensitive address prefix or file extension.
enum class PathKind {
    Address,   // "http:", "https:", "ftp:", "file:"
    MemoFile,  // ".pmo"
    HtmlFile,  // ".html", ".htm"
    Shortcut,  // ".url"
    Other,
};

PathKind classify_path(std::string_view text);

// The extension of the last path component ("/" or "\" separated), from its last dot on;
// empty when it has none.
std::string_view path_extension(std::string_view text);

// Opens an address or file given by the user, the shell or a second start. `text` is
// Shift_JIS. Addresses, HTML files and anything unknown open in a new tab (true); a memo
// file is imported (true); a shortcut opens its URL in a new tab and focuses the layer, and
// answers false (also when its URL is empty, then nothing opens). UI thread only.
bool open_path(std::string_view text, OpenPathHost& host);

}  // namespace pelko
