#pragma once

#include <cairo.h>

#include "layer/render/Box.h"

namespace layer {

// The frame around the selected object, in device pixels of `bounds` (the object's bounds
// moved to the target): a dotted black line one pixel wide through (L-1, T-1), (R, T-1),
// (R, B), (L-1, B), and for a resizable object a black 6 x 6 handle at (R-3, B-3).
// Also used, without handle, for the outline of a selected area.
void draw_selection_frame(cairo_t* cr, const Box& bounds, bool resizable);

// The device pixels the frame can touch, for damage.
Box selection_frame_bounds(const Box& bounds);

}  // namespace layer
