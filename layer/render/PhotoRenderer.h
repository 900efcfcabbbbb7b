#pragma once

#include "foundation/image/RasterImage.h"
#include "layer/render/PaintTarget.h"
#include "memo/PhotoObject.h"

namespace layer {

// The one place that reaches a photo's pixels; null when it has none. The photo model is
// moving to encoded bytes decoded on demand: only this function changes then.
const tarn::RasterImage* photo_pixels(const memo::PhotoObject& photo);

// Paints a photo: its whole picture stretched over its rectangle, alpha ignored (opaque).
// The caller has done the clip test.
void draw_photo(const memo::PhotoObject& photo, const PaintTarget& target);

}  // namespace layer
