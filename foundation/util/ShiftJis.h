#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The one place where text changes encoding. Model, files and wire hold Shift_JIS (code
// page 932); widgets, file-system paths and the terminal take UTF-8. Safe on any thread.

// True for a byte that opens a double-byte Shift_JIS character.
constexpr bool is_sjis_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Strict conversions: nullopt when the input holds a byte sequence that is not valid in
// its encoding (or a character code page 932 cannot hold).
std::optional<std::string> try_to_utf8(std::string_view sjis);
std::optional<std::string> try_to_sjis(std::string_view utf8);

// Lossy conversions that always produce the whole text: an invalid or cut sequence
// becomes U+FFFD in UTF-8, an unrepresentable character becomes '?' in Shift_JIS.
std::string to_utf8(std::string_view sjis);
std::string to_sjis(std::string_view utf8);

// Shift_JIS that loses nothing: every character code page 932 cannot hold becomes a numeric
// character reference "&#N;" (decimal code point), which the display turns back into the
// character; an invalid UTF-8 byte becomes '?'. For texts of pages kept in files (titles).
std::string to_sjis_with_references(std::string_view utf8);

// A fixed text of the program (a UTF-8 literal) in Shift_JIS, converted once per thread:
// for Japanese log lines and messages that join Shift_JIS data. `utf8` must be a literal.
const std::string& sjis_literal(const char* utf8);

}  // namespace tarn
