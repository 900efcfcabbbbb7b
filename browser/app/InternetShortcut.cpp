/*
 * Builds a shortcut file name by filtering the title, then the fallback, then using "page", and
 * appending ".url".
 */
#include "browser/app/InternetShortcut.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

constexpr std::string_view kRemoved = "\\/:?*<>|";

std::string cleaned(std::string_view text, bool sjis) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // In Shift_JIS mode a lead byte and its trail are copied unchecked, so a trail 0x5C stays;
        // a lead byte at the very end goes through the same checks as any other byte.
        if (sjis && tarn::is_sjis_lead_byte(byte) && i + 1 < text.size()) {
            name += text.substr(i, 2);
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F || kRemoved.find(static_cast<char>(byte)) != std::string_view::npos) continue;
        name += static_cast<char>(byte);
    }
    // Names made of dots alone are no file names of their own.
    if (name.find_first_not_of('.') == std::string::npos) name.clear();
    return name;
}

}  // namespace

std::string shortcut_file_name(std::string_view title, std::string_view fallback, bool sjis) {
    std::string name = cleaned(title, sjis);
    if (name.empty()) name = cleaned(fallback, sjis);
    // For example, title "a/b:c" gives "abc.url"; title "..." with an empty fallback gives
    // "page.url".
    if (name.empty()) name = "page";
    return name + ".url";
}

}  // namespace pelko
