/*
 * Turns arbitrary titles, typed names and link names into file names Linux accepts, and reads such
 * names back for display. safe_file_name walks its input one UTF-8 character at a time through
 * utf8_length and is_control, keeping only well-formed, printable, allowed characters. It then
 * trims the blanks and cuts the result to fit the byte limit together with the caller's extension.
 * display_name and is_shortcut_name only look at names that already exist. Nothing here touches
 * the file system or keeps state.
 */
#include "browser/favorites/FavoriteName.h"

#include <cctype>
#include <cstdint>

namespace pelko {

namespace {

// Every forbidden character is one ASCII byte, so only one-byte characters are checked against
// this list.
constexpr std::string_view kForbidden = "\\/:?*<>|";

// Length of the well-formed UTF-8 character at `at`, or 0 when the bytes there are none.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // ASCII is always a whole character of one byte.
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong two-byte forms, so two-byte leads start at C2. Leads
    // above F4 would give values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as no character.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        // Each continuation byte must be 10xxxxxx and adds six bits. For example, E3 81 82 gives
        // ((3 << 6) | 1) << 6 | 2 = 0x3042.
        if ((byte & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

bool is_control(std::string_view character) {
    const auto first = static_cast<unsigned char>(character[0]);
    // Receives a whole character from utf8_length, so a single byte here is ASCII: C0 controls or
    // DEL.
    if (character.size() == 1) return first < 0x20 || first == 0x7F;
    // U+0080..U+009F
    return character.size() == 2 && first == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

}  // namespace

std::string safe_file_name(std::string_view name, std::string_view extension) {
    std::string clean;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = utf8_length(name, at);
        // Only the bad lead byte is skipped, so the next byte is tried as a fresh start and valid
        // characters after junk survive.
        if (length == 0) {
            ++at;
            continue;
        }
        std::string_view character = name.substr(at, length);
        at += length;
        if (is_control(character) || (length == 1 && kForbidden.find(character[0]) != std::string_view::npos))
            continue;
        clean.append(character);
    }
    // Only ASCII spaces are trimmed. A name of nothing but spaces gives an empty result.
    const std::size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);

    // Room is kept for the extension. An extension of 255 bytes or more leaves a limit of 0, which
    // empties every name.
    const std::size_t limit = extension.size() < kMaxFileNameBytes ? kMaxFileNameBytes - extension.size() : 0;
    if (clean.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
        clean.resize(cut);
        while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    }
    if (clean == "." || clean == "..") return {};
    return clean;
}

std::string display_name(std::string_view file_name, bool is_folder) {
    if (is_folder) return std::string(file_name);
    const std::size_t dot = file_name.rfind('.');
    // A name whose only dot is its first byte, such as ".hidden", is shown whole instead of empty.
    return std::string(dot == std::string_view::npos || dot == 0 ? file_name : file_name.substr(0, dot));
}

bool is_shortcut_name(std::string_view file_name) {
    // Only the last four bytes are compared, with toupper, so ".URL" and ".Url" both match.
    if (file_name.size() < 4) return false;
    std::string_view tail = file_name.substr(file_name.size() - 4);
    return tail[0] == '.' && std::toupper(static_cast<unsigned char>(tail[1])) == 'U' &&
           std::toupper(static_cast<unsigned char>(tail[2])) == 'R' &&
           std::toupper(static_cast<unsigned char>(tail[3])) == 'L';
}

}  // namespace pelko
