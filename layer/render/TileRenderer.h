#pragma once

#include <cairo.h>

#include <memory>

#include "foundation/image/RasterImage.h"
#include "layer/render/Box.h"
#include "layer/render/ObjectSource.h"
#include "layer/render/PagePixels.h"
#include "layer/render/StampLibrary.h"

namespace layer {

class ObjectPainter;

// What one render call could not do.
struct RenderResult {
    // Some area effect touched the clip but no page pixels were there for it (no PagePixels,
    // or the snapshot does not cover it): those pixels stay transparent. `missing` is the
    // page rectangle that lacked pixels (the union, inside the clip).
    bool needs_page_pixels = false;
    Box missing;
};

// Paints the memo objects of one document into a tile: a transparent picture of a page
// rectangle, laid over the page by the layer.
//
// Contract:
// - `render` sizes `tile` to `area` (a new or differently sized tile starts transparent),
//   then repaints only `clip` ∩ `area` (page coordinates): those pixels are cleared and every
//   object of `objects` that touches them is painted, in drawing order. Pixels outside the
//   clip are not touched, so a damaged part of a cached tile is repainted alone.
// - Tile pixels are B, G, R, A with straight alpha (the RasterImage convention); cairo's
//   premultiplied pixels are converted back inside the clip before `render` returns.
// - Area effects are computed from `page` (may be null) plus the objects before them, and
//   painted opaque inside their shape; without page pixels they are skipped and reported.
// - Sizes from files are not trusted: every object is bounded (widths clamped, geometry
//   clipped to the tile), so a hostile package draws something bounded or nothing.
// - The renderer caches brushes and fonts; it holds no pointer to objects or packages
//   between calls. `stamps` (may be null: every stamp is missing) must outlive the renderer.
// - UI thread only (pango's font map is per thread); one renderer per thread.
class TileRenderer {
public:
    explicit TileRenderer(const StampLibrary* stamps);
    ~TileRenderer();
    TileRenderer(const TileRenderer&) = delete;
    TileRenderer& operator=(const TileRenderer&) = delete;

    // Tiles are at most kMaxTileSide pixels a side; a larger area renders nothing.
    static constexpr std::int64_t kMaxTileSide = 4096;

    RenderResult render(tarn::RasterImage& tile, const Box& area, const Box& clip, const ObjectSource& objects,
                        const PagePixels* page);

    // How cairo smooths edges. CAIRO_ANTIALIAS_FAST by default: it costs about two thirds of
    // the default smoothing for a view full of strokes (bench_layer) and looks the same at
    // stroke widths; text keeps its own smoothing.
    void set_antialias(cairo_antialias_t antialias) { antialias_ = antialias; }

    // The object painter, for drawing onto other cairo targets (export, the overlay).
    ObjectPainter& painter() { return *painter_; }

private:
    class Composition;

    std::unique_ptr<ObjectPainter> painter_;
    cairo_antialias_t antialias_ = CAIRO_ANTIALIAS_FAST;
};

}  // namespace layer
