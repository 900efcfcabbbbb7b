#pragma once

#include <string>
#include <string_view>

namespace layer {

// The text of a text box between the editor and the package. Packages hold Shift_JIS
// (files and older peers rely on it) with CR LF between lines; the editor works in UTF-8
// with LF.
//
// A character Shift_JIS cannot hold (Korean, emoji, many symbols), or one that would not
// read back as the same character, is stored as a numeric character reference "&#N;"
// (decimal), which the layer shows as the character and older peers show as written. A typed
// "&#" is stored as "&#38;#", so that it too reads back as typed. Nothing typed is lost.
// Any thread.

// UTF-8 from the editor (LF or CR LF line ends) as stored: Shift_JIS, CR LF, references.
// Bytes that are not UTF-8 become "?".
std::string stored_text(std::string_view utf8);

// A stored text as the editor shows it: UTF-8, references resolved, LF line ends.
std::string editable_text(std::string_view sjis);

}  // namespace layer
