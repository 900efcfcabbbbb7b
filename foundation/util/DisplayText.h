#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// The text of a memo as it is shown: the stored Shift_JIS converted to UTF-8 by the codec
// module, then every numeric character reference (&#N; or &#xH;), which stands for a
// character Shift_JIS cannot hold, replaced by that character. A reference to no valid
// character (0, a surrogate, past U+10FFFF) stays as written.
std::string display_text(std::string_view sjis);

// UTF-8 (LF or CR LF line ends) as memo text stores it, the inverse of `display_text`:
// Shift_JIS, CR LF, and "&#N;" (decimal) for a character Shift_JIS cannot hold or that would
// not read back as the same character. A typed "&#" is stored as "&#38;#", so that it too
// reads back as typed. Bytes that are not UTF-8 become "?". A memo text query goes to the
// server in this form, so that it names the characters typed.
std::string stored_text(std::string_view utf8);

// Appends the UTF-8 form of a code point (valid ones only).
void append_utf8(std::string& out, char32_t code);

// The length of the well-formed UTF-8 sequence at `pos` (which must be inside `text`) and
// its code point; 0 when the bytes there are no character (a stray byte, a cut sequence, an
// overlong form, a surrogate, a value past U+10FFFF).
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& code);

}  // namespace tarn
