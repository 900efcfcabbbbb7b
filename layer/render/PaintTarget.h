#pragma once

#include <cairo.h>

#include <cstdint>

#include "foundation/image/RasterImage.h"
#include "layer/render/Box.h"

namespace layer {

// Where an object is painted: a cairo context drawing into `pixels` (premultiplied ARGB32,
// as cairo keeps them while it draws), with the page-to-device offset and the clip.
// Not owned; valid for one paint call.
struct PaintTarget {
    cairo_t* cr = nullptr;
    tarn::RasterImage* pixels = nullptr;
    // PageOrigin: a page point p is painted at device point p + origin.
    std::int64_t origin_x = 0;
    std::int64_t origin_y = 0;
    // Device pixels that may change; the painter clips to it.
    Box clip;
    // True when `pixels` already hold the page under the objects (opaque): area effects are
    // then computed in place from them. False for a transparent tile, where the tile
    // renderer supplies the page pixels to the effects.
    bool holds_page = false;

    Box to_device(const Box& page) const { return page.offset(origin_x, origin_y); }
};

}  // namespace layer
