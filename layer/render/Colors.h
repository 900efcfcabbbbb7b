#pragma once

#include <cairo.h>

#include "memo/Geometry.h"

namespace layer {

// Colours are 0x00BBGGRR.
inline void set_source_color(cairo_t* cr, memo::Color color, double alpha = 1.0) {
    cairo_set_source_rgba(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0,
                          alpha);
}

// A stored opacity 0..255 acts as a blend weight of opacity / 256: 255 is nearly opaque.
inline double opacity_alpha(unsigned opacity) { return opacity / 256.0; }

}  // namespace layer
