/*
 * Converts menu texts to GTK labels by copying byte by byte and rewriting only ASCII '&', '_' and
 * tab.
 */
#include "browser/app/MenuText.h"

namespace pelko {

std::string mnemonic_label(std::string_view text) {
    std::string label;
    label.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A trailing "&" has no next letter and is copied as a plain "&"; "A&&B" gives "A&B", and
        // "&N" gives "_N".
        if (c == '&' && i + 1 < text.size()) {
            label += text[i + 1] == '&' ? '&' : '_';
            if (text[i + 1] == '&') ++i;
        } else if (c == '_') {
            label += "__";
        } else if (c == '\t') {
            label += ' ';
        } else {
            label += c;
        }
    }
    return label;
}

std::string literal_label(std::string_view text) {
    std::string label;
    label.reserve(text.size());
    for (char c : text) {
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

}  // namespace pelko
