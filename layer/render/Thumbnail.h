#pragma once

#include "foundation/image/RasterImage.h"

namespace layer {

// The package thumbnail of a view (the page and its memos as shown): the picture shrunk to
// half its width and height, then resampled into 32 x 32 with the image library's
// quadratic scaler (its smooth rule, since it shrinks). Empty for an empty view.
tarn::RasterImage make_thumbnail(const tarn::RasterImage& view);

}  // namespace layer
