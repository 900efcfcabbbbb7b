#include "foundation/image/PpmCodec.h"

namespace tarn {

PpmCodec::PpmCodec(RasterImage& image) : ImageCodec(image) {}

bool PpmCodec::decode(BaseIStream&) { return false; }

bool PpmCodec::encode(BaseOStream&) { return false; }

}  // namespace tarn
