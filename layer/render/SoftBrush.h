#pragma once

#include <cstdint>

#include "foundation/image/RasterImage.h"
#include "layer/render/Box.h"
#include "memo/Geometry.h"

namespace layer {

// The round brush of soft strokes: a (2r + 1) x (2r + 1) picture in one colour whose alpha
// at offset (dx, dy) from the centre is floor(255 c^2), c = (r - sqrt(dx^2 + dy^2)) / r, and
// 0 where c < 0. Straight alpha. The radius is clamped to [1, kMaxLineWidth + 2].
tarn::RasterImage make_soft_brush(std::int32_t radius, memo::Color color);

// Blends a premultiplied brush over premultiplied pixels with its top-left at (x, y),
// touching only pixels inside `clip` (device pixels of `target`).
void stamp_brush(tarn::RasterImage& target, const Box& clip, const tarn::RasterImage& brush, std::int64_t x,
                 std::int64_t y);

// Stamps the brush at every step along the segment a-b as a soft stroke is drawn: the major
// axis is walked from its smaller to its larger end, one pixel a step, the minor coordinate
// advancing by an error term that starts at half the major extent; each stamp is centred on
// the point (top-left at point - size / 2). Only the part of the segment near the clip is
// walked, so a segment billions of pixels long costs what its visible part costs.
void stamp_segment(tarn::RasterImage& target, const Box& clip, const tarn::RasterImage& brush, std::int64_t x0,
                   std::int64_t y0, std::int64_t x1, std::int64_t y1);

}  // namespace layer
