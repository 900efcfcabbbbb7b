#include "foundation/image/RasterImage.h"

namespace tarn {

void RasterImage::quantize_to(RasterImage& target) const { target = *this; }

}  // namespace tarn
