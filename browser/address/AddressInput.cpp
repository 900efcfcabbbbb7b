/*
 * Turns Shift_JIS text typed into the address box into an address or a search address. Every pass
 * steps through the text with char_width, so the trail byte of a double-byte character is never
 * taken for a blank, ".", "/" or other single byte. address_target normalizes the text, decides
 * between search and address, then appends the encoded words to the template or strips the leading
 * blanks.
 */
#include "browser/address/AddressInput.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

constexpr unsigned char kWideBlankLead = 0x81;
constexpr unsigned char kWideBlankTrail = 0x40;

// Bytes of the character that starts at `at`: 2 for a lead byte with a byte after it.
std::size_t char_width(std::string_view text, std::size_t at) {
    // A lead byte in the last position counts as one byte, so text[at + 1] is only read when it
    // exists.
    return tarn::is_sjis_lead_byte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

bool is_unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Upper-case hexadecimal: '&' (0x26) becomes "%26".
void append_escaped(std::string& out, unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

}  // namespace

std::string normalize_input(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t width = char_width(text, at);
        if (width == 2 && static_cast<unsigned char>(text[at]) == kWideBlankLead &&
            static_cast<unsigned char>(text[at + 1]) == kWideBlankTrail) {
            out += ' ';
        } else {
            out.append(text.substr(at, width));
        }
        at += width;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool reads_as_search(std::string_view text) {
    bool search = true;
    // A single-byte "." or "/" anywhere makes an address: "example.com" gives false.
    for (std::size_t at = 0; at < text.size(); at += char_width(text, at)) {
        if (char_width(text, at) == 1 && (text[at] == '.' || text[at] == '/')) search = false;
    }
    // This pass runs second, so a double-byte character or a blank after the first character wins:
    // "a.b c" gives true.
    for (std::size_t at = 0; at < text.size(); at += char_width(text, at)) {
        if (char_width(text, at) == 2 || (text[at] == ' ' && at > 0)) search = true;
    }
    // Applied last, overriding both passes: "localhost" has no "." and would otherwise read as
    // words.
    if (text.find("about:blank") != std::string_view::npos || text == "localhost") search = false;
    return search;
}

std::string encode_search_words(std::string_view words) {
    std::string out;
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t width = char_width(words, at);
        const auto byte = static_cast<unsigned char>(words[at]);
        if (width == 2) {
            append_escaped(out, byte);
            append_escaped(out, static_cast<unsigned char>(words[at + 1]));
        } else if (byte == ' ') {
            out += '+';
        } else if (byte == '?') {
            // The mark of a forced search, and of no use to an engine.
        } else if (is_unreserved(byte)) {
            out += static_cast<char>(byte);
        } else {
            // Both bytes of a double-byte character were escaped above; here any other single
            // byte, such as "+", "=" or "%", is escaped.
            append_escaped(out, byte);
        }
        at += width;
    }
    return out;
}

std::optional<AddressTarget> address_target(std::string_view text, std::string_view search_template) {
    const std::string normalized = normalize_input(text);
    if (normalized.empty()) return std::nullopt;
    // A leading "?" forces a search; encode_search_words drops it. With an empty template, even
    // search words fall through to be opened as an address.
    const bool search = reads_as_search(normalized) || normalized.front() == '?';
    if (search && !search_template.empty())
        return AddressTarget{std::string(search_template) + encode_search_words(normalized), true};
    // A blank in front is allowed in words; no address starts with one.
    const std::size_t start = normalized.find_first_not_of(' ');
    // start is never npos: normalized is not empty and its trailing blanks are gone, so it holds a
    // non-blank.
    return AddressTarget{normalized.substr(start), false};
}

}  // namespace pelko
