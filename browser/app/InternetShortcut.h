#pragma once

#include <string>
#include <string_view>

namespace pelko {

// The file name of a dragged tab's shortcut (its bytes are the favorites' `shortcut_bytes`).
// A file name for a shortcut named after a page title: the characters \ / : ? * < > | taken
// out, control characters too, and ".url" appended. A title that leaves nothing becomes
// `fallback` (treated the same way). Works on UTF-8 or Shift_JIS alike: the removed
// characters are ASCII and never part of a UTF-8 sequence (a Shift_JIS trail byte may be
// 0x5C "\" or 0x7C "|": `sjis` keeps those).
std::string shortcut_file_name(std::string_view title, std::string_view fallback, bool sjis = false);

}  // namespace pelko
