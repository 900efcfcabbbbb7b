/*
 * Builds the text of a key being captured from the named keys pressed so far and the modifiers
 * held now.
 */
#include "browser/input/KeyCapture.h"

#include "browser/input/KeyNames.h"

namespace pelko {

namespace {

std::string prefix_of(const KeyModifiers& held) {
    // Only one modifier is written, Shift before Alt before Control: Shift with Control gives
    // "SHIFT + ".
    if (held.shift) return "SHIFT + ";
    if (held.alt) return "ALT + ";
    if (held.control) return "CTRL + ";
    return {};
}

}  // namespace

std::string KeyCapture::press(std::int32_t key, const KeyModifiers& held) {
    if (!NameOfKeyCode(key).empty()) held_.insert(key);
    return text_of(held_, held);
}

std::string KeyCapture::text_of(const std::set<std::int32_t>& keys, const KeyModifiers& held) {
    // One key is chosen, digits before letters before the key-name rows: with 'A' and '5' pressed
    // the text ends in "5"; with no key it is the prefix alone.
    std::string text = prefix_of(held);
    for (std::int32_t c = '0'; c <= '9'; ++c)
        if (keys.count(c)) return text + static_cast<char>(c);
    for (std::int32_t c = 'A'; c <= 'Z'; ++c)
        if (keys.count(c)) return text + static_cast<char>(c);
    for (std::size_t row = 0; row < kKeyNameCount; ++row)
        if (keys.count(key_name_row(row).key)) return text + std::string(key_name_row(row).name);
    return text;
}

}  // namespace pelko
