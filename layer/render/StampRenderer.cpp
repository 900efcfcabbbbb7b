/*
 * Draws a stamp's picture stretched over its device rectangle. When there is no library or the
 * name is unknown, it draws a red cross whose diagonals are clipped to a window around the clip.
 */
#include "layer/render/StampRenderer.h"

#include "foundation/image/CairoInterop.h"
#include "layer/render/Colors.h"
#include "layer/render/ImageDrawing.h"
#include "layer/render/PathGeometry.h"

namespace layer {

namespace {

constexpr memo::Color kCrossColor = 0x0000FF;  // red
constexpr double kCrossWidth = 3;

void draw_cross(const Box& r, const PaintTarget& t) {
    cairo_t* cr = t.cr;
    const Box window = safe_window(t.clip, 4);
    // Adding 0.5 centres the pen on the pixel: a corner at x = 10 is drawn through 10.5.
    auto d = [](std::int64_t v) { return static_cast<double>(v) + 0.5; };
    const PointD ends[2][2] = {{{d(r.left), d(r.top)}, {d(r.right), d(r.bottom)}},
                               {{d(r.right), d(r.top)}, {d(r.left), d(r.bottom)}}};
    cairo_new_path(cr);
    for (const auto& line : ends) {
        PointD a = line[0], b = line[1];
        // A diagonal wholly outside the window is left out; the rest is cut, so cairo sees
        // coordinates near the clip.
        if (!clip_segment(a, b, window)) continue;
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
    }
    set_source_color(cr, kCrossColor);
    cairo_set_line_width(cr, kCrossWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

}  // namespace

void draw_stamp(const memo::StampObject& stamp, const PaintTarget& t, const StampLibrary* stamps) {
    const Box r = t.to_device(Box::from(stamp.rect()));
    const tarn::RasterImage* picture = stamps != nullptr ? stamps->find(stamp.name) : nullptr;
    if (picture == nullptr) {
        draw_cross(r, t);
        return;
    }
    // An empty or over-large picture draws nothing, not even the cross.
    if (picture->empty() || picture->width() > kMaxSurfaceSide || picture->height() > kMaxSurfaceSide) return;
    tarn::CairoSurfacePtr surface = tarn::to_cairo_surface(*picture);
    if (!surface) return;
    draw_stretched(t.cr, surface.get(), picture->width(), picture->height(), r, t.clip, CAIRO_FILTER_GOOD);
}

}  // namespace layer
