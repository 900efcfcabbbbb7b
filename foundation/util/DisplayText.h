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

// Appends the UTF-8 form of a code point (valid ones only).
void append_utf8(std::string& out, char32_t code);

// The length of the well-formed UTF-8 sequence at `pos` (which must be inside `text`) and
// its code point; 0 when the bytes there are no character (a stray byte, a cut sequence, an
// overlong form, a surrogate, a value past U+10FFFF).
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& code);

}  // namespace tarn
