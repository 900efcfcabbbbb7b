/*
 * Paints text boxes in two layers. First comes a filled background: a rounded rectangle, plus a
 * triangular tail for the balloon. Then come the laid-out text lines, clipped to the text body.
 * link_at hit-tests the same TextLayout lines that drawing uses, so a hit matches what is seen.
 */
#include "layer/render/TextBoxRenderer.h"

#include "layer/render/Colors.h"
#include "layer/render/PathGeometry.h"

namespace layer {

namespace {

constexpr double kCornerRadius = 5;  // a 10 x 10 corner ellipse
constexpr std::int64_t kTailWidth = 20;

void draw_background(const memo::TextBoxObject& box, const Box& r, const PaintTarget& t) {
    // Zero opacity or an unknown shape leaves no background; the text is still drawn.
    if (box.opacity == 0) return;
    if (box.shape != memo::TextBoxObject::kRoundedBox && box.shape != memo::TextBoxObject::kBalloon) return;
    cairo_t* cr = t.cr;
    const Box window = safe_window(t.clip, 16);
    Box body = r;
    // The balloon's body loses its bottom fifth, e.g. 10 of a 50-pixel height, which the tail
    // occupies.
    if (box.shape == memo::TextBoxObject::kBalloon) body.bottom -= r.height() / 5;
    cairo_new_path(cr);
    rounded_rect_path(cr, body, kCornerRadius, window);
    if (box.shape == memo::TextBoxObject::kBalloon) {
        // The tail starts at three fifths of the width and is at most kTailWidth wide, capped at
        // four fifths: a 100-wide box gives x0 = 60 and x1 = 80, while a 200-wide box gives x0 =
        // 120 and x1 = 140.
        const std::int64_t x0 = r.left + 3 * r.width() / 5;
        const std::int64_t y0 = r.bottom - r.height() / 5;
        const std::int64_t limit = r.left + 4 * r.width() / 5;
        const std::int64_t x1 = x0 + kTailWidth < limit ? x0 + kTailWidth : limit;
        auto d = [](std::int64_t v) { return static_cast<double>(v); };
        // The tail is filled with the same one-pixel outline as the body: to the pixel edge.
        polygon_path(cr, {{d(x0), d(y0)}, {d(x1 + 1), d(r.bottom)}, {d(x1 + 1), d(y0)}}, window);
    }
    // Winding fill paints body and tail as one shape even where their paths overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    set_source_color(cr, box.background_color, opacity_alpha(box.opacity));
    cairo_fill(cr);
}

}  // namespace

Box text_body(const memo::TextBoxObject& box) {
    Box r = Box::from(box.rect());
    if (box.shape == memo::TextBoxObject::kBalloon) r.bottom -= r.height() / 5;
    return r;
}

void draw_text_box(const memo::TextBoxObject& box, const PaintTarget& t, TextLayout& text) {
    const Box r = t.to_device(Box::from(box.rect()));
    draw_background(box, r, t);

    // Text is clipped to the body in device space, so it never runs into the tail.
    const Box body = t.to_device(text_body(box)).intersect(t.clip);
    if (body.empty()) return;
    cairo_t* cr = t.cr;
    cairo_save(cr);
    cairo_rectangle(cr, static_cast<double>(body.left), static_cast<double>(body.top),
                    static_cast<double>(body.width()), static_cast<double>(body.height()));
    cairo_clip(cr);
    set_source_color(cr, box.text_color);
    // The limit goes back to page coordinates because lines are laid out in page space; lines
    // starting below the visible body are not built.
    for (const TextLayout::Line& line : text.lines(box, body.bottom - t.origin_y)) {
        const Box at = t.to_device(line.rect);
        // The underline of a link sits on the row below the line's extent.
        const Box seen = at.unite(Box{at.left, at.bottom, at.right, at.bottom + 1});
        if (!seen.intersects(body)) continue;
        cairo_move_to(cr, static_cast<double>(at.left), static_cast<double>(at.top));
        pango_cairo_show_layout(cr, line.layout.get());
        if (line.link) {
            cairo_rectangle(cr, static_cast<double>(at.left), static_cast<double>(at.bottom),
                            static_cast<double>(at.width()), 1.0);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

std::optional<std::string> link_at(const memo::TextBoxObject& box, memo::Point point, TextLayout& text) {
    // Only lines starting at or above the point can hold it, so layout stops just below point.y.
    for (const TextLayout::Line& line : text.lines(box, static_cast<std::int64_t>(point.y) + 1)) {
        if (line.link && line.rect.contains(point.x, point.y)) return line.text;
    }
    return std::nullopt;
}

}  // namespace layer
