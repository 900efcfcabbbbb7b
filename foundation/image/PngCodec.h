#pragma once

#include <cstdint>

#include "foundation/image/ImageCodec.h"

namespace tarn {

// PNG through libpng. Decoding accepts every colour type and depth (palettes, grey, 16-bit
// samples are expanded or reduced to 8-bit B, G, R, A). Only files that carry a gamma
// chunk are gamma corrected (screen gamma 2.2); files without one, such as those we
// write, decode unchanged so that write-then-read is lossless. Encoding writes 8-bit RGBA
// when `alpha` is set, otherwise RGB; with a transparent colour set it writes RGB with a
// transparency chunk holding that colour.
class PngCodec : public ImageCodec {
public:
    PngCodec(RasterImage& image, bool alpha);

    void set_transparent_color(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void clear_transparent_color() { has_transparent_ = false; }

    bool decode(BaseIStream& in) override;
    bool encode(BaseOStream& out) override;

private:
    bool alpha_;
    bool has_transparent_ = false;
    std::uint8_t transparent_[3] = {0, 0, 0};
};

}  // namespace tarn
