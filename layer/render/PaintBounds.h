#pragma once

#include <cstdint>

#include "layer/render/Box.h"
#include "memo/MemoObject.h"

namespace layer {

// Widths from files are hostile: a stroke width w sets a (2w + 1)^2 brush and arrow wings of
// 4w. Every drawing uses the width clamped to [1, kMaxLineWidth] (0 and below draw the
// thinnest line, as a zero-width pen does).
inline constexpr std::int32_t kMaxLineWidth = 256;
std::int32_t clamp_line_width(std::int32_t width);

// The page area an object can paint, margins included (stroke width, arrow wings, round caps,
// the cross of a missing stamp), in 64 bits. Empty for an object that paints nothing (a
// stroke without points). The clip test of every drawing and the spatial index use it.
Box paint_bounds(const memo::MemoObject& object);

}  // namespace layer
