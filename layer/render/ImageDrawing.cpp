/*
 * Draws a picture scaled into a device box by cutting a sub-surface out of only the source pixels
 * that land inside the clip. It then paints that sub-surface through a clip rectangle with a
 * translate and a scale, so the cost follows the visible area rather than the stretched size.
 */
#include "layer/render/ImageDrawing.h"

#include <algorithm>
#include <cmath>

namespace layer {

void draw_stretched(cairo_t* cr, cairo_surface_t* source, int width, int height, const Box& dest, const Box& clip,
                    cairo_filter_t filter) {
    const Box visible = dest.intersect(clip);
    if (visible.empty() || width <= 0 || height <= 0) return;
    // The scale factors from source to device pixels: a 100-pixel-wide picture over a 400-pixel
    // box gives sx = 4.
    const double sx = static_cast<double>(dest.width()) / width, sy = static_cast<double>(dest.height()) / height;
    auto usable = [](double s) { return s >= 1.0 / kMaxStretch && s <= kMaxStretch; };
    if (!usable(sx) || !usable(sy)) return;

    // The source pixels behind the visible part, with room for the filter's reach.
    auto span = [](std::int64_t from, std::int64_t to, std::int64_t origin, double scale, int size, int& lo, int& hi) {
        // Extra source pixels for the filter's reach: ceil(1 / min(scale, 1)) + 2, which is 3 at
        // scale 4 and 6 at scale 0.25.
        const double margin = std::ceil(1.0 / std::min(scale, 1.0)) + 2;
        // Visible 100..200, dest.left 0 and scale 4 give lo = floor(25) - 3 = 22 and hi = ceil(50)
        // + 3 = 53, both clamped to 0..size.
        lo = static_cast<int>(std::clamp(std::floor((from - origin) / scale) - margin, 0.0, static_cast<double>(size)));
        hi = static_cast<int>(std::clamp(std::ceil((to - origin) / scale) + margin, 0.0, static_cast<double>(size)));
    };
    int u0, u1, v0, v1;
    span(visible.left, visible.right, dest.left, sx, width, u0, u1);
    span(visible.top, visible.bottom, dest.top, sy, height, v0, v1);
    if (u1 <= u0 || v1 <= v0) return;

    cairo_surface_t* part = cairo_surface_create_for_rectangle(source, u0, v0, u1 - u0, v1 - v0);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, static_cast<double>(visible.left), static_cast<double>(visible.top),
                    static_cast<double>(visible.width()), static_cast<double>(visible.height()));
    cairo_clip(cr);
    // Moves the origin to where source pixel (u0, v0) lands, so the sub-surface sits exactly where
    // that part of the full picture would.
    cairo_translate(cr, static_cast<double>(dest.left) + u0 * sx, static_cast<double>(dest.top) + v0 * sy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, part, 0, 0);
    // Inner edges of the part repeat their pixels instead of fading out; the true edges of
    // the picture coincide with the destination box.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

}  // namespace layer
