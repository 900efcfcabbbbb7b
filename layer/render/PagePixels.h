#pragma once

#include "foundation/image/RasterImage.h"
#include "layer/render/Box.h"

namespace layer {

// The page as it looks without the memo tiles, for the area effects (mosaic, lens, blur,
// negative), which transform the page pixels under them. The layer fills it from a snapshot
// of the visible region taken with the tiles hidden.
//
// Contract: `image()` holds opaque B, G, R pixels (alpha is ignored); `page_rect()` is the
// page rectangle those pixels show, its width and height equal to the image's. Both stay
// valid and unchanged during a render call. UI thread only.
class PagePixels {
public:
    virtual ~PagePixels() = default;
    virtual const tarn::RasterImage& image() const = 0;
    virtual Box page_rect() const = 0;
};

// The plain implementation: one picture placed at a page point. Owns its picture.
class SnapshotPixels : public PagePixels {
public:
    SnapshotPixels() = default;
    SnapshotPixels(tarn::RasterImage image, std::int64_t page_left, std::int64_t page_top)
        : image_(std::move(image)), left_(page_left), top_(page_top) {}

    const tarn::RasterImage& image() const override { return image_; }
    Box page_rect() const override { return Box::sized(left_, top_, image_.width(), image_.height()); }

private:
    tarn::RasterImage image_;
    std::int64_t left_ = 0;
    std::int64_t top_ = 0;
};

}  // namespace layer
