#pragma once

#include "foundation/image/ImageCodec.h"

namespace tarn {

// Netpbm: reads P6 (binary RGB) and P2 (text grey) with "#" comments in the header;
// samples with a maximum value other than 255 are rescaled to 0-255. Writes P6.
class PpmCodec : public ImageCodec {
public:
    explicit PpmCodec(RasterImage& image);

    bool decode(BaseIStream& in) override;
    bool encode(BaseOStream& out) override;
};

}  // namespace tarn
