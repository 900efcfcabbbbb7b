#pragma once

#include <cairo.h>

#include "layer/render/Box.h"

namespace layer {

// cairo's image surfaces and pattern matrices have limits (32767 pixels a side, 16.16 fixed
// point transforms): pictures beyond them are not drawn.
inline constexpr int kMaxSurfaceSide = 32767;
inline constexpr double kMaxStretch = 16384;

// Draws the whole of `source` (an image surface of width x height) stretched over the device
// box `dest`, changing only pixels inside `clip`. Only the part of the picture that falls
// into the clip is sampled, so a picture stretched over billions of pixels costs what the
// clip costs. Nothing is drawn when the stretch factor lies outside 1/kMaxStretch..kMaxStretch.
void draw_stretched(cairo_t* cr, cairo_surface_t* source, int width, int height, const Box& dest, const Box& clip,
                    cairo_filter_t filter);

}  // namespace layer
