#include "browser/settings/SettingText.h"

#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

struct Token {
    std::string_view character;
    std::string_view token;
};

// The order matters: the ampersand goes first both ways.
constexpr Token kTokens[] = {
    {"&", "%AND%"}, {"<", "%L%"}, {">", "%G%"}, {"\"", "%DQ%"}, {"'", "%SQ%"},
    {" ", "%SP%"},  {"-", "%H%"}, {"_", "%U%"}, {".", "%D%"},
};

// Replaces every occurrence, scanning left to right without looking at replaced text again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        std::size_t hit = text.find(from, start);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(start, hit - start));
        out.append(to);
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace

std::string EscapeSettingText(std::string_view text) {
    // One pass does what replacing character by character in table order does, since no
    // token holds a character that a later row replaces. The second byte of a Shift_JIS
    // character can be an underscore (as in "ダ"): it is part of the character, not one.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (tarn::is_sjis_lead_byte(c) && i + 1 < text.size()) {
            out.append(text.substr(i, 2));
            ++i;
            continue;
        }
        std::string_view token;
        for (const Token& t : kTokens)
            if (t.character[0] == text[i]) token = t.token;
        if (token.empty())
            out += text[i];
        else
            out.append(token);
    }
    return out;
}

std::string UnescapeSettingText(std::string_view text) {
    std::string out(text);
    for (const Token& t : kTokens) out = replace_all(out, t.token, t.character);
    return out;
}

}  // namespace pelko
