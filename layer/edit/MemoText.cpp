#include "layer/edit/MemoText.h"

#include <optional>

#include "foundation/util/DisplayText.h"
#include "foundation/util/ShiftJis.h"

namespace layer {

namespace {

// The Shift_JIS bytes of one character when they read back as the same character.
std::optional<std::string> faithful_sjis(std::string_view character) {
    std::optional<std::string> sjis = tarn::try_to_sjis(character);
    if (!sjis || sjis->empty()) return std::nullopt;
    std::optional<std::string> back = tarn::try_to_utf8(*sjis);
    if (!back || *back != character) return std::nullopt;
    return sjis;
}

}  // namespace

std::string stored_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 4);
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = tarn::decode_utf8(utf8, pos, code);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        const std::string_view character = utf8.substr(pos, length);
        pos += length;
        if (code == '\r' && pos < utf8.size() && utf8[pos] == '\n') continue;  // the LF writes CR LF
        if (code == '\n') {
            out += "\r\n";
        } else if (code == '&' && pos < utf8.size() && utf8[pos] == '#') {
            out += "&#38;";
        } else if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (std::optional<std::string> sjis = faithful_sjis(character)) {
            out += *sjis;
        } else {
            out += "&#" + std::to_string(static_cast<std::uint32_t>(code)) + ";";
        }
    }
    return out;
}

std::string editable_text(std::string_view sjis) {
    const std::string shown = tarn::display_text(sjis);
    std::string out;
    out.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') continue;
        out += shown[i];
    }
    return out;
}

}  // namespace layer
