/*
 * Paints the memos of a page and its frames over bands of a page picture. place_documents walks
 * the frame tree once and records, for each document with a URL, its offset from the top document
 * and where it is visible in the picture. PageComposer then looks each placement's package up per
 * band and renders its objects piece by piece into the reused tile_, blended onto the band, in
 * placement order with the top document first.
 */
#include "layer/export/PageComposer.h"

#include <algorithm>

#include "foundation/image/PixelOperation.h"
#include "layer/render/ObjectSource.h"
#include "layer/render/PagePixels.h"
#include "layer/render/TileRenderer.h"

namespace layer {

namespace {

void place_frames(const FrameDocument& document, const memo::Point top_origin, const Box& parent_clip,
                  std::vector<DocumentPlacement>& out) {
    for (const FrameDocument& frame : document.frames) {
        const memo::Point origin = frame.PageOrigin();
        // The frame's rectangle is moved into top-document coordinates and cut to its parent's
        // visible part, so a nested frame is limited by all its ancestors.
        const Box shown =
            Box::from(frame.frame_rect).offset(-top_origin.x, -top_origin.y).intersect(parent_clip);
        // A frame without a URL places nothing, but its child frames are still visited.
        if (!frame.url.empty() && !shown.empty())
            out.push_back({frame.url, std::int64_t{origin.x} - top_origin.x,
                           std::int64_t{origin.y} - top_origin.y, shown});
        // Frames that are not visible are not descended into, since their children would be cut to
        // nothing.
        if (!shown.empty()) place_frames(frame, top_origin, shown, out);
    }
}

// The bare page of the band, seen from one document's coordinates.
class BandPixels : public PagePixels {
public:
    BandPixels(const tarn::RasterImage& image, Box rect) : image_(image), rect_(rect) {}
    const tarn::RasterImage& image() const override { return image_; }
    Box page_rect() const override { return rect_; }

private:
    const tarn::RasterImage& image_;
    Box rect_;
};

}  // namespace

std::vector<DocumentPlacement> place_documents(const FrameDocument& top, std::int64_t page_width,
                                               std::int64_t page_height) {
    std::vector<DocumentPlacement> out;
    const Box page = Box::sized(0, 0, page_width, page_height);
    if (!top.url.empty()) out.push_back({top.url, 0, 0, page});
    place_frames(top, top.PageOrigin(), page, out);
    return out;
}

PageComposer::PageComposer(TileRenderer& renderer, PackageLookup lookup,
                           std::vector<DocumentPlacement> placements)
    : renderer_(renderer), lookup_(std::move(lookup)), placements_(std::move(placements)) {}

void PageComposer::compose(tarn::RasterImage& band, const Box& band_rect) {
    // A band whose size does not match band_rect is left unchanged.
    if (band.empty() || band_rect.width() != band.width() || band_rect.height() != band.height()) return;
    // The area effects work on the page as it was before any memo was painted.
    tarn::RasterImage bare;
    for (const DocumentPlacement& place : placements_) {
        const Box area = band_rect.intersect(place.clip);
        if (area.empty()) continue;
        const memo::MemoPackage* package = lookup_(place.url);
        if (package == nullptr || package->object_count() == 0) continue;
        // Copied once, at the first document with objects in this band, so every document's area
        // effects see the page without memos.
        if (bare.empty()) bare = band;
        // The band's rectangle in this document's coordinates: a band at top 1000 with a placement
        // offset_y of 200 is at top 800 for the document.
        const BandPixels pixels(bare, band_rect.offset(-place.offset_x, -place.offset_y));
        // Pieces of at most kPieceSide a side; the last row and column are cut at the area's edge.
        for (std::int64_t y = area.top; y < area.bottom; y += kPieceSide)
            for (std::int64_t x = area.left; x < area.right; x += kPieceSide)
                compose_piece(
                    band, band_rect, place, *package, pixels,
                    Box{x, y, std::min(x + kPieceSide, area.right), std::min(y + kPieceSide, area.bottom)});
    }
}

void PageComposer::compose_piece(tarn::RasterImage& band, const Box& band_rect,
                                 const DocumentPlacement& place, const memo::MemoPackage& package,
                                 const PagePixels& pixels, const Box& piece) {
    // The piece in the document's own page coordinates, where its objects are.
    const Box area = piece.offset(-place.offset_x, -place.offset_y);
    const memo::MemoPackage* packages[] = {&package};
    const PackageObjects objects(packages);
    renderer_.render(tile_, area, area, objects, &pixels);
    // Blended at the piece's position relative to the band's top-left corner.
    band.blit(static_cast<std::int32_t>(piece.left - band_rect.left),
              static_cast<std::int32_t>(piece.top - band_rect.top), tile_, tarn::PixelOperation::blend());
}

}  // namespace layer
