/*
 * Converts memo text between its stored Shift_JIS form and UTF-8. display_text decodes through the
 * codec and then expands numeric character references. stored_text walks the UTF-8 one character
 * at a time with decode_utf8 and keeps ASCII as it is. Other characters go through faithful_sjis,
 * and any that fail the round trip get a decimal reference, which display_text restores.
 */
#include "foundation/util/DisplayText.h"

#include <optional>

#include "foundation/util/ShiftJis.h"

namespace tarn {

namespace {

// The Shift_JIS bytes of one character when they read back as the same character.
std::optional<std::string> faithful_sjis(std::string_view character) {
    std::optional<std::string> sjis = try_to_sjis(character);
    // An empty result is refused as well, so a character never vanishes from the stored text.
    if (!sjis || sjis->empty()) return std::nullopt;
    std::optional<std::string> back = try_to_utf8(*sjis);
    // Bytes that read back as another character are refused, so such a character gets a reference
    // instead of changing on the way back.
    if (!back || *back != character) return std::nullopt;
    return sjis;
}

bool valid_code_point(char32_t c) { return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Parses "&#N;" or "&#xH;" at `pos`; answers the code point and the reference's length.
bool parse_reference(std::string_view text, std::size_t pos, char32_t& code, std::size_t& length) {
    std::size_t i = pos + 2;
    if (i > text.size() || text.substr(pos, 2) != "&#") return false;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digits_start = i;
    std::uint32_t value = 0;
    // At most eight digits are read, which keeps value within 32 bits. A ninth digit leaves i on a
    // digit rather than ';', so the text is refused.
    while (i < text.size() && i - digits_start < 8) {
        const char c = text[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            break;
        value = value * (hex ? 16 : 10) + digit;
        ++i;
    }
    if (i == digits_start || i >= text.size() || text[i] != ';') return false;
    code = value;
    // Example: "&#x41;" at pos 0 ends with i at 5, so length is 6 and code is 0x41.
    length = i + 1 - pos;
    return valid_code_point(code);
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Example: U+3042 gives E3, then 0x80 | 0x01 and 0x80 | 0x02, that is E3 81 82.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        // Example: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9 with length 2. C0 80 decodes to 0, below
        // min 0x80, and is refused as overlong.
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::string display_text(std::string_view sjis) {
    const std::string utf8 = tarn::to_utf8(sjis);
    // Without "&#" nothing can be a reference, so the converted text is returned as it is.
    if (utf8.find("&#") == std::string::npos) return utf8;
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t code;
        std::size_t length;
        if (utf8[pos] == '&' && parse_reference(utf8, pos, code, length)) {
            append_utf8(out, code);
            pos += length;
        } else {
            out += utf8[pos++];
        }
    }
    return out;
}

std::string stored_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 4);
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = decode_utf8(utf8, pos, code);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        const std::string_view character = utf8.substr(pos, length);
        pos += length;
        // A CR directly before LF is dropped, so CR LF and a lone LF both store one CR LF.
        if (code == '\r' && pos < utf8.size() && utf8[pos] == '\n') continue;  // the LF writes CR LF
        if (code == '\n') {
            out += "\r\n";
        } else if (code == '&' && pos < utf8.size() && utf8[pos] == '#') {
            // Example: a typed "&#65;" is stored as "&#38;#65;". display_text turns that back into
            // "&#65;" because the "#65;" after the decoded '&' is copied as text.
            out += "&#38;";
        } else if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (std::optional<std::string> sjis = faithful_sjis(character)) {
            out += *sjis;
        } else {
            // Example: U+1F600 has no Shift_JIS form and is written "&#128512;".
            out += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
        }
    }
    return out;
}

}  // namespace tarn
