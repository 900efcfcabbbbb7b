#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelko {

// File names of favorites and their folders on Linux (UTF-8, as the user reads them).

// Longest file name the file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The name a title, a typed name or a dropped link's name gives a file: the characters
// \ / : ? * < > | and every control character (C0, DEL, C1) go, as do bytes that are no
// UTF-8; blanks at both ends go; the result is cut, at a character boundary, so that the
// name with `extension` appended fits kMaxFileNameBytes. Empty when nothing usable is left,
// or when the name would be "." or "..". The extension is appended by the caller.
std::string safe_file_name(std::string_view name, std::string_view extension = {});

// The file's name without its last extension (a shortcut's title), or the folder's name.
std::string display_name(std::string_view file_name, bool is_folder);

// True when the name ends in ".url", compared without case.
bool is_shortcut_name(std::string_view file_name);

}  // namespace pelko
