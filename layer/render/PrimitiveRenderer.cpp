/*
 * Paints memo shapes with cairo. The shape's device rectangle is intersected with the clip and
 * clipped to. The path is shifted half a pixel so pens centre on pixels. Fill and outline are
 * drawn opaque into a group, which is then composited once with the object's opacity. Braces come
 * from a 13-point Bezier outline computed in integer local coordinates.
 */
#include "layer/render/PrimitiveRenderer.h"

#include "layer/render/Colors.h"
#include "layer/render/PaintBounds.h"
#include "layer/render/PathGeometry.h"

namespace layer {

namespace {

constexpr double kCornerRadius = 5;

// Pen paths run through pixel centres: the box's outer pixel ring, right and bottom inclusive.
Box pen_box(const Box& r) { return Box{r.left, r.top, r.right - 1, r.bottom - 1}; }

}  // namespace

std::array<PointL, 13> brace_points(std::uint32_t shape, std::int64_t width, std::int64_t height) {
    // Example: width 101, height 41 gives R = 100, B = 40, W = 99, H = 39. That makes quarter =
    // 10, mid = 20, three_quarters = 1 + 117 / 4 = 30. For a closing brace, x = 1 + 297 / 4 = 75.
    const std::int64_t L = 1, T = 1, R = width - 1, B = height - 1;
    const std::int64_t W = R - L, H = B - T;
    const std::int64_t mid = T + H / 2, quarter = T + H / 4, three_quarters = T + 3 * H / 4;
    // The closing brace's spine sits at three quarters of the width with its point reaching R; the
    // opening brace mirrors it, with the spine at a quarter and the point at L.
    if (shape == memo::PrimitiveObject::kCloseBrace) {
        const std::int64_t x = L + 3 * W / 4;
        return {PointL{L, T}, {x, T}, {x, T}, {x, quarter}, {x, mid}, {x, mid}, {R, mid},
                {x, mid}, {x, mid}, {x, three_quarters}, {x, T + H}, {x, T + H}, {L, T + H}};
    }
    const std::int64_t x = L + W / 4;
    return {PointL{R, T}, {x, T}, {x, T}, {x, quarter}, {x, mid}, {x, mid}, {L, mid},
            {x, mid}, {x, mid}, {x, three_quarters}, {x, T + H}, {x, T + H}, {R, T + H}};
}

void draw_primitive(const memo::PrimitiveObject& shape, const PaintTarget& t) {
    // Opacity 0 paints nothing, so this returns before any cairo state is changed.
    if (shape.opacity == 0) return;
    const Box r = t.to_device(Box::from(shape.rect()));
    const Box clip = r.intersect(t.clip);
    if (clip.empty()) return;
    const std::int32_t pen = clamp_line_width(shape.width);
    // The window is the clip grown by the pen plus 4, so cut path edges stay outside the visible
    // area even after a wide stroke.
    const Box window = safe_window(clip, pen + 4);
    cairo_t* cr = t.cr;

    cairo_save(cr);
    cairo_rectangle(cr, static_cast<double>(clip.left), static_cast<double>(clip.top),
                    static_cast<double>(clip.width()), static_cast<double>(clip.height()));
    // Clipping to the shape's own rectangle keeps wide pens from painting outside it.
    cairo_clip(cr);
    // Fill and outline are drawn opaque, then blended as one picture with the opacity.
    cairo_push_group(cr);
    cairo_new_path(cr);
    bool fill = true;
    cairo_translate(cr, 0.5, 0.5);
    switch (shape.shape) {
    case memo::PrimitiveObject::kRectangle: rect_path(cr, pen_box(r), window); break;
    case memo::PrimitiveObject::kEllipse:
        // When ellipse_path refuses the box, the path stays empty and fill and stroke draw
        // nothing.
        ellipse_path(cr, static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right - 1),
                     static_cast<double>(r.bottom - 1));
        break;
    case memo::PrimitiveObject::kRoundRect: rounded_rect_path(cr, pen_box(r), kCornerRadius, window); break;
    case memo::PrimitiveObject::kCloseBrace:
    case memo::PrimitiveObject::kOpenBrace: {
        fill = false;
        // Braces are not cut to the window, so a rectangle outside the safe range draws nothing.
        if (!within_safe_range(r)) break;
        const auto p = brace_points(shape.shape, r.width(), r.height());
        auto x = [&](std::size_t i) { return static_cast<double>(r.left + p[i].x); };
        auto y = [&](std::size_t i) { return static_cast<double>(r.top + p[i].y); };
        cairo_move_to(cr, x(0), y(0));
        // Each pass consumes three control points: indices 1-3, 4-6, 7-9 and 10-12.
        for (std::size_t i = 1; i + 2 < p.size(); i += 3) cairo_curve_to(cr, x(i), y(i), x(i + 1), y(i + 1), x(i + 2), y(i + 2));
        break;
    }
    // Any other shape code leaves the path empty, so only an empty group is composited.
    default: break;
    }
    if (fill) {
        set_source_color(cr, shape.fill_color);
        // fill_preserve keeps the path for the outline stroke that follows.
        cairo_fill_preserve(cr);
    }
    set_source_color(cr, shape.line_color);
    cairo_set_line_width(cr, pen);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity_alpha(shape.opacity));
    cairo_restore(cr);
}

}  // namespace layer
