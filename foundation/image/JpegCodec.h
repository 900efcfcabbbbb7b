#pragma once

#include <cstddef>

#include "foundation/image/ImageCodec.h"

namespace tarn {

// JPEG through libjpeg. Each decode and encode has its own error manager, so codecs may
// run on several threads at once. Input is read in 8192-byte blocks, output written in
// 4096-byte blocks. A file whose data ends before the picture is complete is rejected (a
// missing final end-of-image marker alone is tolerated).
//
// Decoding: 1 component -> grey, 3 -> RGB, 4 -> B = third, G = second, R = first,
// A = fourth channel. Encoding with `components`: 3 writes RGB, 1 the grey average
// (R + G + B) / 3, 4 writes R, G, B, A as a four-channel CMYK image.
class JpegCodec : public ImageCodec {
public:
    static constexpr std::size_t kInputBlock = 8192;
    static constexpr std::size_t kOutputBlock = 4096;

    // quality 0-100; components 1, 3 or 4 (others make encode fail).
    JpegCodec(RasterImage& image, int quality = 75, int components = 3);

    bool decode(BaseIStream& in) override;
    bool encode(BaseOStream& out) override;

private:
    int quality_;
    int components_;
};

}  // namespace tarn
