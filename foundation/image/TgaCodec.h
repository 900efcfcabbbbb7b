#pragma once

#include "foundation/image/ImageCodec.h"

namespace tarn {

// Uncompressed true-colour Targa (image type 2) of 16 (5-5-5), 24 or 32 bits. Decoding
// stores the rows in file order as rows from the top, so the usual bottom-up files come out
// upside down; callers that need them upright call `flip_vertical`. Encoding writes the
// rows bottom to top with `bits` 16, 24 or 32.
class TgaCodec : public ImageCodec {
public:
    explicit TgaCodec(RasterImage& image, int bits = 32);

    bool decode(BaseIStream& in) override;
    bool encode(BaseOStream& out) override;

private:
    int bits_;
};

}  // namespace tarn
