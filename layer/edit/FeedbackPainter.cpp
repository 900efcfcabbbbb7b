/*
 * Paints one in-progress object onto the overlay, limited to the part of its paint bounds that
 * falls inside the clip.
 */
#include "layer/edit/FeedbackPainter.h"

#include "foundation/image/CairoInterop.h"
#include "layer/render/ObjectPainter.h"
#include "layer/render/PaintBounds.h"
#include "layer/render/PaintTarget.h"

namespace layer {

void FeedbackPainter::paint(cairo_t* cr, const memo::Rect& clip, memo::Point origin, const memo::MemoObject& object) {
    // Paint bounds are in page coordinates, and the offset turns them into client coordinates; for
    // example, bounds left 10 with origin x 100 gives client left 110.
    const Box device = paint_bounds(object).offset(origin.x, origin.y);
    const Box area = device.intersect(Box{clip.left, clip.top, clip.right, clip.bottom});
    if (area.empty()) return;
    if (object.TypeId() == memo::kEffect) {
        const memo::Rect r = object.GetBounds();
        const double dash[] = {4.0, 4.0};
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_set_dash(cr, dash, 2, 0);
        // The 0.5 offsets centre the one-pixel line on pixel centres, and the -1 keeps it inside
        // the bounds: a box from 0 to 10 strokes from 0.5 to 9.5.
        cairo_rectangle(cr, r.left + origin.x + 0.5, r.top + origin.y + 0.5, r.right - r.left - 1.0,
                        r.bottom - r.top - 1.0);
        cairo_stroke(cr);
        cairo_restore(cr);
        return;
    }
    const auto width = static_cast<std::int32_t>(area.width());
    const auto height = static_cast<std::int32_t>(area.height());
    // The scratch picture covers only the visible area, so the painter's origin is shifted by the
    // area's top-left corner: origin x 100 with area left 120 gives origin_x -20.
    tarn::CairoSurfacePtr surface = tarn::create_drawing_surface(scratch_, width, height);
    if (!surface) return;
    cairo_t* scratch = cairo_create(surface.get());
    PaintTarget target;
    target.cr = scratch;
    target.pixels = &scratch_;
    target.origin_x = origin.x - area.left;
    target.origin_y = origin.y - area.top;
    target.clip = Box::sized(0, 0, width, height);
    painter_.paint(object, target);
    cairo_destroy(scratch);
    cairo_surface_flush(surface.get());
    cairo_save(cr);
    // Placing the scratch picture at the area's client position lays its pixel (0, 0) on the
    // area's top-left corner.
    cairo_set_source_surface(cr, surface.get(), static_cast<double>(area.left), static_cast<double>(area.top));
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace layer
