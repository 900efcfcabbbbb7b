/*
 * Shrinks a rendered view to a 32 x 32 thumbnail: a smooth halving first, then a quadratic
 * resample into the final square.
 */
#include "layer/render/Thumbnail.h"

#include "foundation/image/Scaler.h"

namespace layer {

namespace {
constexpr std::int32_t kThumbnailSide = 32;
}

tarn::RasterImage make_thumbnail(const tarn::RasterImage& view) {
    if (view.empty()) return {};
    const tarn::RasterImage* source = &view;
    tarn::RasterImage half;
    if (view.width() >= 2 && view.height() >= 2) {
        half.create(view.width() / 2, view.height() / 2);
        // If the halving fails, or the view is under 2 pixels on a side, the full view is
        // resampled directly; a failed final resample gives an empty image.
        if (half.scale_from(view, 0, 0, view.width(), view.height(), tarn::Scaler::smooth())) source = &half;
    }
    tarn::RasterImage thumbnail(kThumbnailSide, kThumbnailSide);
    if (!thumbnail.scale_from(*source, 0, 0, source->width(), source->height(), tarn::Scaler::quadratic())) return {};
    return thumbnail;
}

}  // namespace layer
