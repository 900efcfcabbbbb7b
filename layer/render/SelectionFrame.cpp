/*
 * Draws the dotted selection rectangle and its resize handle with cairo, and reports the pixels
 * they can cover for damage. The window used to cut the path comes from the context's current
 * clip, so the caller must set the clip before drawing.
 */
#include "layer/render/SelectionFrame.h"

#include "layer/render/PathGeometry.h"

namespace layer {

namespace {
constexpr double kHandle = 6;
}

void draw_selection_frame(cairo_t* cr, const Box& bounds, bool resizable) {
    if (bounds.empty()) return;
    double x1, y1, x2, y2;
    // The double clip extents are truncated, widened by one, then by 8, so the cut ends of the
    // dotted line fall outside the clip.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const Box window = Box{static_cast<std::int64_t>(x1), static_cast<std::int64_t>(y1),
                           static_cast<std::int64_t>(x2) + 1, static_cast<std::int64_t>(y2) + 1}
                           .inflate(8);
    cairo_save(cr);
    cairo_new_path(cr);
    // Through pixel centres of the ring just outside the bounds, right and bottom on R and B.
    const Box ring{bounds.left - 1, bounds.top - 1, bounds.right, bounds.bottom};
    cairo_translate(cr, 0.5, 0.5);
    rect_path(cr, ring, window);
    const double dots[] = {1.0, 1.0};
    cairo_set_dash(cr, dots, 2, 0);
    cairo_set_line_width(cr, 1);
    // Antialiasing is off, so each one-pixel dash covers whole pixels.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The handle is drawn only when its corner lies inside the window, which keeps its coordinates
    // small.
    if (resizable && window.contains(bounds.right, bounds.bottom)) {
        cairo_save(cr);
        cairo_rectangle(cr, static_cast<double>(bounds.right) - 3, static_cast<double>(bounds.bottom) - 3, kHandle, kHandle);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

Box selection_frame_bounds(const Box& bounds) {
    // The handle spans up to R + 3, which lies within the exclusive right and bottom edges at R +
    // 4 and B + 4.
    return Box{bounds.left - 1, bounds.top - 1, bounds.right + 4, bounds.bottom + 4};
}

}  // namespace layer
