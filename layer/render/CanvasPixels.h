#pragma once

#include <cstdint>

#include "foundation/image/RasterImage.h"

namespace layer {

// Writes a tile's pixels in the byte order of a canvas's image data (R, G, B, A, straight
// alpha) to `out`, which holds image.byte_size() bytes: the buffer the page's script
// engine allocated for it, so the pixels are copied once.
void to_canvas_rgba(const tarn::RasterImage& image, std::uint8_t* out);

}  // namespace layer
