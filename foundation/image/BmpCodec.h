#pragma once

#include "foundation/image/ImageCodec.h"

namespace tarn {

// Uncompressed Windows bitmaps. Decoding reads depths 1, 4, 8 (palette), 16 (5-5-5 or bit
// fields), 24 and 32, bottom-up or top-down. Encoding writes `bits` 8 (quantized to a
// palette), 16 (5-5-5), 24 or 32, bottom-up; other depths make encode fail.
class BmpCodec : public ImageCodec {
public:
    explicit BmpCodec(RasterImage& image, int bits = 24);

    bool decode(BaseIStream& in) override;
    bool encode(BaseOStream& out) override;

private:
    int bits_;
};

}  // namespace tarn
