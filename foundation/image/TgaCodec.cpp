#include "foundation/image/TgaCodec.h"

namespace tarn {

TgaCodec::TgaCodec(RasterImage& image, int bits) : ImageCodec(image), bits_(bits) {}

bool TgaCodec::decode(BaseIStream&) { return false; }

bool TgaCodec::encode(BaseOStream&) { return false; }

}  // namespace tarn
