#pragma once

#include <cstdint>

#include "foundation/image/RasterImage.h"
#include "layer/render/Box.h"
#include "memo/EffectObject.h"

namespace layer {

// An area effect placed in some coordinate system (page or device): operation, area shape
// and its normalised rectangle.
struct EffectArea {
    std::int32_t operation = memo::EffectObject::kMosaic;
    std::int32_t shape = memo::EffectObject::kRectArea;
    Box rect;

    static EffectArea of(const memo::EffectObject& effect, std::int64_t dx = 0, std::int64_t dy = 0) {
        return EffectArea{effect.operation, effect.area, Box::from(effect.rect()).offset(dx, dy)};
    }
    // Operations and shapes outside the known ones paint nothing.
    bool paints() const;
};

// The pixels whose values the effect reads to compute `dest` (inside the rectangle).
Box effect_source_area(const EffectArea& effect, const Box& dest);
// The pixels of the effect that change when the pixels of `changed` under it change.
Box effect_damage_area(const EffectArea& effect, const Box& changed);
// True when pixel (x, y) lies in the effect's shape: the rectangle, its inscribed ellipse, or
// the rectangle with round corners of 10 x 10.
bool inside_effect_shape(const EffectArea& effect, std::int64_t x, std::int64_t y);

// Computes the effect's pixels for `dest` (inside the rectangle) into `out` (sized to
// dest), from `source`, which holds the opaque pixels of `source_box`; reads outside
// `source_box` take its nearest pixel. Work and memory are proportional to `dest`, whatever
// the size of the rectangle (a lens computes its source coordinates per pixel):
// - mosaic: 8 x 8 blocks from the rectangle's corner, cut at its right and bottom edges, each
//   pixel the block's average red, green and blue (truncated);
// - lens: pixel p takes the pixel at c + u k w/2 (c the centre, u the direction of p - c,
//   k = 1 - cos(|p - c| / (w/2) * pi/2)), truncated, clamped into the rectangle;
// - blur: weights 1 2 1 / 2 12 2 / 1 2 1 over 24 on all four channels, the outer border kept;
// - negative: 255 - value for red, green and blue.
void compute_effect(const EffectArea& effect, const tarn::RasterImage& source, const Box& source_box, const Box& dest,
                    tarn::RasterImage& out);

// Writes `result` (the pixels of `dest`) opaque into `target`, which shows `target_box`,
// inside the effect's shape and `clip` only.
void write_effect(const EffectArea& effect, const tarn::RasterImage& result, const Box& dest, tarn::RasterImage& target,
                  const Box& target_box, const Box& clip);

}  // namespace layer
