#pragma once

#include <array>
#include <cstdint>

#include "layer/render/PaintTarget.h"
#include "memo/PrimitiveObject.h"

namespace layer {

struct PointL {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const PointL&) const = default;
};

// The 13 points of a brace in the local box (0, 0, width, height): the start, then four
// cubic Bezier curves of three points each, in integer arithmetic (multiplication before
// division) inside the box shrunk by 1. Shape kCloseBrace opens to the left, kOpenBrace to
// the right.
std::array<PointL, 13> brace_points(std::uint32_t shape, std::int64_t width, std::int64_t height);

// Paints a shape inside its normalised rectangle (nothing outside it): rectangle, ellipse or
// rounded rectangle (10 x 10 corners) filled and outlined, braces outlined only; fill and
// outline are blended together with the opacity. Shapes too large for cairo, except the
// rectangle, are not drawn. The caller has done the clip test.
void draw_primitive(const memo::PrimitiveObject& shape, const PaintTarget& target);

}  // namespace layer
