#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/image/RasterImage.h"
#include "layer/edit/FrameDocument.h"
#include "layer/render/Box.h"
#include "memo/MemoPackage.h"

namespace layer {

class PagePixels;
class TileRenderer;

// Where one document's memos land in a picture of the top document's page: a page point p of
// the document lies at p + offset in top-page coordinates, and only `clip` (top-page
// coordinates: the document's frame as far as its parents show it) shows them.
struct DocumentPlacement {
    std::string url;  // Shift_JIS, the key of the document's package
    std::int64_t offset_x = 0;
    std::int64_t offset_y = 0;
    Box clip;
};

// The placements of the top document (offset 0, the whole page of `page_width` x
// `page_height`) and of every frame, depth first in frame order, from the geometry the page
// last reported. Documents without an address are left out: they hold no memos.
std::vector<DocumentPlacement> place_documents(const FrameDocument& top, std::int64_t page_width,
                                               std::int64_t page_height);

// The package of a document address, or null; looked up for one call and not kept.
using PackageLookup = std::function<const memo::MemoPackage*(const std::string& url)>;

// Paints the memos of the placed documents over a band of the page picture: `band` shows the
// top-page rectangle `band_rect` (its width and height equal the band's), opaque page pixels
// that the memos are blended onto. Area effects take their page pixels from the band as it was
// before the memos, so an effect reaching past the band's edge sees no pixels there. Objects are painted in
// pieces of at most kPieceSide pixels a side (the renderer's tiles), so a band of any width
// costs a bounded amount of scratch memory. UI thread only (the renderer is).
class PageComposer {
public:
    static constexpr std::int32_t kPieceSide = 1024;

    PageComposer(TileRenderer& renderer, PackageLookup lookup, std::vector<DocumentPlacement> placements);

    void compose(tarn::RasterImage& band, const Box& band_rect);

private:
    void compose_piece(tarn::RasterImage& band, const Box& band_rect, const DocumentPlacement& place,
                       const memo::MemoPackage& package, const PagePixels& pixels, const Box& piece);

    TileRenderer& renderer_;
    PackageLookup lookup_;
    std::vector<DocumentPlacement> placements_;
    tarn::RasterImage tile_;
};

}  // namespace layer
