#pragma once

#include <cairo.h>

#include "foundation/image/RasterImage.h"
#include "memo/Geometry.h"
#include "memo/MemoObject.h"

namespace layer {

class ObjectPainter;

// Paints an object being drawn onto the overlay above the page, the way the tiles will show
// it. Soft strokes are stamped into pixels, so each object is painted into a scratch picture
// of the part it covers and laid over; an area effect, which needs the page under it, shows
// as a dashed outline. `painter` must outlive this object. UI thread only.
class FeedbackPainter {
public:
    explicit FeedbackPainter(ObjectPainter& painter) : painter_(painter) {}

    // `cr` draws in client coordinates; `clip` is the client area to paint; a page point p
    // lies at p + `origin`.
    void paint(cairo_t* cr, const memo::Rect& clip, memo::Point origin, const memo::MemoObject& object);

private:
    ObjectPainter& painter_;
    tarn::RasterImage scratch_;
};

}  // namespace layer
