#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "layer/render/PaintTarget.h"
#include "layer/render/SoftBrushCache.h"
#include "memo/StrokeObject.h"

namespace layer {

// An arrow head: lines from the tip to both wings.
struct ArrowHead {
    std::int64_t tip_x = 0, tip_y = 0;
    std::int64_t wing1_x = 0, wing1_y = 0;
    std::int64_t wing2_x = 0, wing2_y = 0;
};

// The arrow head at the start (or end) of a polyline for a line width (clamped): the tip is
// the first (last) point, the direction comes from the nearest point that differs from it,
// the wings lie 4w back at +-20 degrees, truncated toward zero. None when every point equals
// the tip (no direction).
std::optional<ArrowHead> arrow_head(const std::vector<memo::Point>& points, bool at_end, std::int32_t width);

// Paints a stroke: style 0 (and unknown styles) a round-jointed polyline of the width in the
// colour; style 1 a soft line, stamped first with a brush of radius w + 2 in the border
// colour, then with one of radius w in the colour. Arrow heads with the same pen or brushes.
// The caller has done the clip test; the target's pixels must be set for style 1.
void draw_stroke(const memo::StrokeObject& stroke, const PaintTarget& target, SoftBrushCache& brushes);

}  // namespace layer
