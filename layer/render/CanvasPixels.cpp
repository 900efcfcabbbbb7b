#include "layer/render/CanvasPixels.h"

#include <cstring>

namespace layer {

void to_canvas_rgba(const tarn::RasterImage& image, std::uint8_t* out) {
    const std::uint8_t* in = image.data();
    if (in == nullptr) return;
    const std::size_t pixels = image.byte_size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        // B, G, R, A -> R, G, B, A: swap the first and third byte of each pixel.
        std::uint32_t p;
        std::memcpy(&p, in + i * 4, 4);
        p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        std::memcpy(out + i * 4, &p, 4);
    }
}

}  // namespace layer
