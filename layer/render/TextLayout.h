#pragma once

#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layer/render/Box.h"
#include "memo/LogFont.h"
#include "memo/TextBoxObject.h"

namespace layer {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// The stored font record as a pango font: face name (Shift_JIS converted), pixel height from
// the height (negative: character height; 0: 12 pixels; clamped to 512), weight, italic. A face
// this system lacks falls back through fontconfig to an installed Japanese face.
FontDescriptionPtr font_description(const memo::LogFont& font);
// The family fontconfig picks for Japanese text (empty when fontconfig knows none).
const std::string& japanese_face();

// Lays out the lines of text boxes with pango, the same way for drawing and for finding the
// link under a click, with fixed font options so the geometry does not depend on the target.
// Not thread-safe (pango's font map is per thread): one per renderer.
class TextLayout {
public:
    // Bounds on what a hostile text can cost: longer lines are cut, later lines dropped.
    static constexpr std::size_t kMaxLineBytes = 2048;
    static constexpr std::size_t kMaxLines = 4096;
    // Where the first line starts inside the box.
    static constexpr std::int64_t kInset = 8;

    struct Line {
        std::string text;  // UTF-8, as shown
        Box rect;          // page coordinates: position, measured width and height
        bool link = false;
        std::shared_ptr<PangoLayout> layout;
    };

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The lines of a text box: its text split at line feeds (empty pieces dropped, a trailing
    // carriage return ignored), each measured with the box's font, the first at (left + 8,
    // top + 8) of its normalised rectangle, each next one below the previous. Lines that
    // would start at or below `stop_below` (page y) are not laid out.
    std::vector<Line> lines(const memo::TextBoxObject& box, std::int64_t stop_below);

private:
    std::unique_ptr<PangoContext, GObjectUnref> context_;
};

// True for a line that is a link: it begins with "http:", "https:", "ftp:" or "file:"
// (exact case).
bool is_link_line(std::string_view line);

}  // namespace layer
