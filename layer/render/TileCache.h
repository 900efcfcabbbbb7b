#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/image/RasterImage.h"
#include "layer/render/Box.h"
#include "layer/render/EffectRenderer.h"
#include "layer/render/ObjectSource.h"
#include "layer/render/PagePixels.h"
#include "layer/render/SpatialIndex.h"
#include "layer/render/TileRenderer.h"
#include "memo/ObjectId.h"

namespace layer {

// A tile of page space: page rectangle (tx * size, ty * size, size x size).
struct TileKey {
    std::int64_t tx = 0;
    std::int64_t ty = 0;
    bool operator==(const TileKey&) const = default;
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& k) const {
        return std::hash<std::int64_t>()(k.tx * 0x9E3779B97F4A7C15ull ^ k.ty);
    }
};

// One tile to hand to the page.
struct TileUpdate {
    TileKey key;
    Box page_rect;  // the page rectangle the tile covers
    // Straight-alpha B, G, R, A pixels of the whole tile (see canvas_rgba for the page's
    // byte order); valid until the next non-const call on the cache. Null: the page drops
    // its canvas for this tile (released for memory, or nothing is drawn there any more).
    const tarn::RasterImage* image = nullptr;
};

struct TileCacheOptions {
    std::int32_t tile_size = 512;
    // Bytes of tile pixels the cache keeps at most; tiles the viewport needs are kept even
    // past it. The page keeps a canvas per tile we keep, so this bounds both processes.
    std::size_t memory_limit = std::size_t{48} << 20;
    // Page pixels around the viewport that are rendered ahead of scrolling.
    std::int64_t prefetch = 256;
};

// The tiles of one document (the top page or a frame): their pictures, what is damaged,
// and what the page must receive.
//
// Contract:
// - Objects are known by (package address, ObjectId) and their painted bounds; the cache
//   keeps no pointer to objects or packages. Callers pass the document's packages, looked up
//   from the store, to each call that needs them.
// - Tell the cache about every change: `object_changed` after an object was added, moved,
//   resized or edited (before or after the change: it damages the old and the new area);
//   `object_removed`; `reset` when packages were replaced or reloaded (everything is
//   re-indexed and every tile repainted); `damage` for anything else.
// - `update` renders the dirty tiles that meet the viewport (plus `prefetch`), only their
//   damaged parts, keeps memory within the limit by releasing the least recently used tiles
//   away from the viewport, and answers every tile whose pixels changed or that the page must
//   drop since the previous `update`, once each.
// - UI thread only. `renderer` must outlive the cache.
class TileCache {
public:
    TileCache(TileRenderer& renderer, TileCacheOptions options = {});
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    void reset(PackageList packages);
    void object_changed(const memo::MemoPackage& package, const memo::MemoObject& object);
    void object_removed(const std::string& package_address, const memo::ObjectId& id);
    void damage(const Box& page_area);
    // New page pixels (a snapshot) or a changed page under `page_area`: the area effects
    // there are repainted at the next update.
    void page_pixels_changed(const Box& page_area);

    std::vector<TileUpdate> update(const Box& viewport, PackageList packages, const PagePixels* page);

    // Appends the objects of `packages` whose painted area touches `area`, in drawing order,
    // found through the index (hit tests of a page full of objects).
    void objects_touching(const Box& area, PackageList packages, std::vector<const memo::MemoObject*>& out);

    // True when the last update left some effect without page pixels (see RenderResult).
    bool needs_page_pixels() const { return needs_page_pixels_; }
    const Box& missing_page_pixels() const { return missing_; }

    std::size_t memory_bytes() const { return memory_bytes_; }
    std::size_t tile_count() const;
    // The cached picture of a tile, or null.
    const tarn::RasterImage* tile(const TileKey& key) const;
    const TileCacheOptions& options() const { return options_; }
    Box tile_rect(const TileKey& key) const;

private:
    struct Tile {
        tarn::RasterImage image;
        bool rendered = false;  // `image` holds the tile (else nothing is drawn there)
        bool fresh = true;      // never rendered, or released: needs a whole render
        Box dirty;              // page pixels to repaint
        bool send = false;      // changed since the last update handed it out
        bool on_page = false;   // the page holds a canvas for it
        std::uint64_t last_use = 0;
    };
    class IndexedObjects;

    std::uint32_t slot_of(const std::string& address);
    void index_object(std::uint32_t slot, const memo::MemoObject& object);
    void mark_dirty(const Box& page_area);
    std::vector<Box> expand_for_effects(const Box& area) const;
    void render_tile(const TileKey& key, Tile& tile, const ObjectSource& objects, const PagePixels* page);
    void release_tile(const TileKey& key, Tile& tile);
    void release_for_memory(const Box& keep);

    TileRenderer& renderer_;
    TileCacheOptions options_;
    SpatialIndex index_;
    std::vector<std::string> addresses_;  // package slot -> address
    std::unordered_map<ObjectKey, EffectArea, ObjectKeyHash> effects_;
    // Where each object stood in its package when last seen: a hint, checked on use.
    std::unordered_map<ObjectKey, std::size_t, ObjectKeyHash> positions_;
    std::unordered_map<TileKey, Tile, TileKeyHash> tiles_;
    std::vector<TileKey> dropped_;  // released or emptied tiles the page still shows
    std::size_t memory_bytes_ = 0;
    std::uint64_t clock_ = 0;
    bool needs_page_pixels_ = false;
    Box missing_;
};

}  // namespace layer
