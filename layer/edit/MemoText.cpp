/*
 * Bridges stored Shift_JIS text and editor UTF-8 through the display-text helpers.
 */
#include "layer/edit/MemoText.h"

#include "foundation/util/DisplayText.h"

namespace layer {

std::string stored_text(std::string_view utf8) { return tarn::stored_text(utf8); }

std::string editable_text(std::string_view sjis) {
    const std::string shown = tarn::display_text(sjis);
    std::string out;
    out.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // A CR directly followed by LF is skipped, so CR LF becomes LF; a lone CR is kept.
        if (shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') continue;
        out += shown[i];
    }
    return out;
}

}  // namespace layer
