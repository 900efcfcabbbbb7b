#include "foundation/image/JpegCodec.h"

namespace tarn {

JpegCodec::JpegCodec(RasterImage& image, int quality, int components) : ImageCodec(image), quality_(quality), components_(components) {}

bool JpegCodec::decode(BaseIStream&) { return false; }

bool JpegCodec::encode(BaseOStream&) { return false; }

}  // namespace tarn
