#include "foundation/image/BmpCodec.h"

namespace tarn {

BmpCodec::BmpCodec(RasterImage& image, int bits) : ImageCodec(image), bits_(bits) {}

bool BmpCodec::decode(BaseIStream&) { return false; }

bool BmpCodec::encode(BaseOStream&) { return false; }

}  // namespace tarn
