/*
 * Keeps a reference to the caller-owned image that decode fills and encode writes.
 */
#include "foundation/image/ImageCodec.h"

namespace tarn {

ImageCodec::ImageCodec(RasterImage& target) : image_(target) {}

ImageCodec::~ImageCodec() = default;

}  // namespace tarn
