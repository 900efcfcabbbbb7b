/*
 * Keeps the rendered tiles of one document, a spatial index of object paint bounds keyed by
 * package slot and object id, and each tile's damaged area. Change notifications all end in
 * mark_dirty, which widens the area through area effects and adds it to every tile that is not
 * fresh. update visits the tiles under the viewport plus prefetch and renders the fresh or dirty
 * ones through the TileRenderer. It renders through an IndexedObjects that turns index hits back
 * into objects of the packages passed in, then releases tiles for memory and reports what the page
 * must redraw or drop.
 */
#include "layer/render/TileCache.h"

#include <algorithm>

#include "layer/render/PaintBounds.h"
#include "memo/EffectObject.h"

namespace layer {

namespace {

// A viewport handed in by mistake (or by a hostile page geometry) must not make one update
// walk millions of tiles.
constexpr std::int64_t kMaxTilesAcross = 64;
// Past this many separate damaged areas (effects feeding effects) they are joined into one.
constexpr std::size_t kMaxDamageAreas = 64;

// Rounds toward negative infinity, so tiles left of or above the origin get negative indices:
// floor_div(-1, 512) = -((1 + 511) / 512) = -1, and floor_div(-513, 512) = -(1024 / 512) = -2.
std::int64_t floor_div(std::int64_t v, std::int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

}  // namespace

// The objects of the call's packages that touch an area, found through the index and put
// in drawing order by their positions in the packages.
class TileCache::IndexedObjects : public ObjectSource {
public:
    // Maps each slot to the position of its package in this call's list; null entries are skipped,
    // and slots of packages not passed stay kNone, so their index hits are ignored.
    IndexedObjects(TileCache& cache, PackageList packages) : cache_(cache), packages_(packages) {
        for (std::size_t i = 0; i < packages.size(); ++i) {
            if (packages[i] == nullptr) continue;
            const std::uint32_t slot = cache.slot_of(packages[i]->address);
            if (slot >= package_of_slot_.size()) package_of_slot_.resize(slot + 1, kNone);
            package_of_slot_[slot] = i;
        }
    }

    // Hits whose slot is not among the packages, or whose object cannot be found there, are
    // dropped.
    void objects_touching(const Box& area, std::vector<const memo::MemoObject*>& out) const override {
        std::vector<ObjectKey> keys;
        cache_.index_.query(area, keys);
        struct Found {
            std::size_t package, index;
            const memo::MemoObject* object;
        };
        std::vector<Found> found;
        found.reserve(keys.size());
        for (const ObjectKey& key : keys) {
            if (key.slot >= package_of_slot_.size() || package_of_slot_[key.slot] == kNone) continue;
            const std::size_t package = package_of_slot_[key.slot];
            std::size_t index;
            if (const memo::MemoObject* object = resolve(key, package, index)) found.push_back({package, index, object});
        }
        // Sorting by package position, then object position, gives drawing order: (0,5) before
        // (1,0) before (1,2).
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return a.package != b.package ? a.package < b.package : a.index < b.index;
        });
        for (const Found& f : found) out.push_back(f.object);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The stored position is used only if the object there still carries the key's id; otherwise
    // the result is null and `index` is left untouched.
    const memo::MemoObject* lookup(const ObjectKey& key, std::size_t package, std::size_t& index) const {
        auto it = cache_.positions_.find(key);
        if (it == cache_.positions_.end()) return nullptr;
        const memo::MemoPackage& p = *packages_[package];
        if (it->second >= p.object_count() || !(p.object_at(it->second)->id() == key.id)) return nullptr;
        index = it->second;
        return p.object_at(index);
    }

    // Positions go stale when objects are added, removed or reordered: one walk over the
    // packages renews them all, at most once per call.
    const memo::MemoObject* resolve(const ObjectKey& key, std::size_t package, std::size_t& index) const {
        if (const memo::MemoObject* object = lookup(key, package, index)) return object;
        // A miss after the one renewal means the object is not in its package; `renewed_` is
        // mutable so this const query can still rebuild positions once.
        if (renewed_) return nullptr;
        renewed_ = true;
        // Every passed package is walked, not just the missed one, so later misses in the same
        // call resolve without another walk.
        cache_.positions_.clear();
        for (const memo::MemoPackage* p : packages_) {
            if (p == nullptr) continue;
            const std::uint32_t slot = cache_.slot_of(p->address);
            for (std::size_t i = 0; i < p->object_count(); ++i) cache_.positions_[ObjectKey{slot, p->object_at(i)->id()}] = i;
        }
        return lookup(key, package, index);
    }

    TileCache& cache_;
    PackageList packages_;
    std::vector<std::size_t> package_of_slot_;
    mutable bool renewed_ = false;
};

// Tile size is clamped to 16..kMaxTileSide and a negative prefetch becomes 0, so tile divisions
// never use zero and the kept area never shrinks below the viewport.
TileCache::TileCache(TileRenderer& renderer, TileCacheOptions options) : renderer_(renderer), options_(options) {
    options_.tile_size = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(options_.tile_size, 16, TileRenderer::kMaxTileSide));
    options_.prefetch = std::max<std::int64_t>(options_.prefetch, 0);
}

TileCache::~TileCache() = default;

// Addresses are only ever appended, so a slot stays bound to its address for the cache's life,
// across resets too.
std::uint32_t TileCache::slot_of(const std::string& address) {
    for (std::size_t i = 0; i < addresses_.size(); ++i)
        if (addresses_[i] == address) return static_cast<std::uint32_t>(i);
    addresses_.push_back(address);
    return static_cast<std::uint32_t>(addresses_.size() - 1);
}

Box TileCache::tile_rect(const TileKey& key) const {
    const std::int64_t size = options_.tile_size;
    return Box::sized(key.tx * size, key.ty * size, size, size);
}

// Effects are also recorded with their area so damage can spread through them; an object that is
// no longer an effect loses that record.
void TileCache::index_object(std::uint32_t slot, const memo::MemoObject& object) {
    const ObjectKey key{slot, object.id()};
    index_.insert(key, paint_bounds(object));
    if (object.TypeId() == memo::kEffect) {
        effects_[key] = EffectArea::of(static_cast<const memo::EffectObject&>(object));
    } else {
        effects_.erase(key);
    }
}

// Rendered tiles keep their image and get their whole rectangle dirty. Unrendered tiles become
// fresh, because otherwise one with an empty dirty box would never be looked at again.
void TileCache::reset(PackageList packages) {
    index_.clear();
    effects_.clear();
    positions_.clear();
    for (const memo::MemoPackage* package : packages) {
        if (package == nullptr) continue;
        const std::uint32_t slot = slot_of(package->address);
        for (std::size_t i = 0; i < package->object_count(); ++i) index_object(slot, *package->object_at(i));
    }
    for (auto& [key, tile] : tiles_) {
        if (tile.rendered) tile.dirty = tile_rect(key);
        else tile.fresh = true;
    }
}

// The bounds are read before re-indexing and again after, so a move repaints both the place left
// and the place entered; this order matters.
void TileCache::object_changed(const memo::MemoPackage& package, const memo::MemoObject& object) {
    const std::uint32_t slot = slot_of(package.address);
    const Box old_bounds = index_.bounds(ObjectKey{slot, object.id()});
    index_object(slot, object);
    mark_dirty(old_bounds);
    mark_dirty(index_.bounds(ObjectKey{slot, object.id()}));
}

// Old bounds must be read before the erase, or there would be nothing left to damage.
void TileCache::object_removed(const std::string& package_address, const memo::ObjectId& id) {
    const ObjectKey key{slot_of(package_address), id};
    const Box old_bounds = index_.bounds(key);
    index_.erase(key);
    effects_.erase(key);
    positions_.erase(key);
    mark_dirty(old_bounds);
}

void TileCache::damage(const Box& page_area) { mark_dirty(page_area); }

// Only effects react to page pixels: each effect's damage for the changed part is marked, and
// mark_dirty then spreads it through the other effects.
void TileCache::page_pixels_changed(const Box& page_area) {
    for (const auto& [key, effect] : effects_) mark_dirty(effect_damage_area(effect, page_area));
}

// Works as a worklist: each area is tested against every effect, and resulting areas not already
// contained in a known one are appended and examined in turn. Example: damage under a lens adds
// the whole lens; if the lens lies under another effect, that effect's damage around the lens is
// added next.
std::vector<Box> TileCache::expand_for_effects(const Box& area) const {
    std::vector<Box> areas{area};
    // Pixels under an effect change the effect's pixels around them (a lens: all of it),
    // and those may lie under further effects.
    for (std::size_t next = 0; next < areas.size() && areas.size() < kMaxDamageAreas; ++next) {
        for (const auto& [key, effect] : effects_) {
            const Box more = effect_damage_area(effect, areas[next]);
            if (more.empty()) continue;
            const bool known = std::any_of(areas.begin(), areas.end(), [&](const Box& b) { return b.contains(more); });
            if (!known) areas.push_back(more);
        }
    }
    // At the cap, every area found is merged into one bounding box, trading a larger repaint for a
    // bounded list.
    if (areas.size() >= kMaxDamageAreas) {
        Box all;
        for (const Box& b : areas) all = all.unite(b);
        areas.assign(1, all);
    }
    return areas;
}

// Fresh tiles are skipped because they render whole anyway. Tiles not yet in tiles_ need nothing,
// since they start fresh.
void TileCache::mark_dirty(const Box& page_area) {
    if (page_area.empty()) return;
    const std::vector<Box> areas = effects_.empty() ? std::vector<Box>{page_area} : expand_for_effects(page_area);
    for (auto& [key, tile] : tiles_) {
        if (tile.fresh) continue;
        const Box rect = tile_rect(key);
        for (const Box& area : areas) tile.dirty = tile.dirty.unite(area.intersect(rect));
    }
}

void TileCache::render_tile(const TileKey& key, Tile& tile, const ObjectSource& objects, const PagePixels* page) {
    const Box rect = tile_rect(key);
    std::vector<ObjectKey> keys;
    index_.query(rect, keys);
    // Fresh or never-rendered tiles paint their whole rectangle; others paint only their dirty
    // part. Flags are cleared before rendering, so later damage starts anew.
    const bool whole = tile.fresh || !tile.rendered;
    tile.fresh = false;
    const Box clip = whole ? rect : tile.dirty.intersect(rect);
    tile.dirty = Box{};
    if (keys.empty()) {
        // Nothing is drawn here (any more): no picture, and the page drops its canvas.
        if (tile.rendered) {
            memory_bytes_ -= tile.image.byte_size();
            tile.image.release();
            tile.rendered = false;
        }
        // Only a tile the page holds a canvas for needs a drop message.
        if (tile.on_page) dropped_.push_back(key);
        tile.on_page = tile.send = false;
        return;
    }
    // The image is allocated on first use and counted in memory_bytes_; every release subtracts
    // the same byte_size.
    if (!tile.rendered) {
        tile.image.create(options_.tile_size, options_.tile_size);
        memory_bytes_ += tile.image.byte_size();
        tile.rendered = true;
    }
    const RenderResult result = renderer_.render(tile.image, rect, clip, objects, page);
    // Results from all tiles of one update are gathered here; update clears them first.
    if (result.needs_page_pixels) {
        needs_page_pixels_ = true;
        missing_ = missing_.unite(result.missing);
    }
    tile.send = true;
}

// The entry is erased entirely, so the tile is fresh when the viewport reaches it again.
void TileCache::release_tile(const TileKey& key, Tile& tile) {
    if (tile.rendered) memory_bytes_ -= tile.image.byte_size();
    if (tile.on_page) dropped_.push_back(key);
    tiles_.erase(key);
}

// Tiles meeting `keep` are never released, so memory may exceed the limit when the viewport alone
// needs more. Empty tiles outside it that the page does not show are forgotten whatever the
// memory. Rendered ones are released from the oldest last_use on until within the limit.
void TileCache::release_for_memory(const Box& keep) {
    std::vector<std::pair<std::uint64_t, TileKey>> candidates;
    std::vector<TileKey> forget;
    for (const auto& [key, tile] : tiles_) {
        if (tile_rect(key).intersects(keep)) continue;
        if (tile.rendered) candidates.emplace_back(tile.last_use, key);
        else if (!tile.on_page) forget.push_back(key);  // an empty tile away from view: cheap to learn again
    }
    for (const TileKey& key : forget) tiles_.erase(key);
    if (memory_bytes_ <= options_.memory_limit) return;
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [use, key] : candidates) {
        if (memory_bytes_ <= options_.memory_limit) break;
        // Candidates are rendered tiles and `forget` holds only unrendered ones, so every
        // candidate key is still in tiles_ here.
        release_tile(key, tiles_.at(key));
    }
}

void TileCache::objects_touching(const Box& area, PackageList packages, std::vector<const memo::MemoObject*>& out) {
    // A new IndexedObjects per call limits position renewal to once per call.
    IndexedObjects(*this, packages).objects_touching(area, out);
}

std::vector<TileUpdate> TileCache::update(const Box& viewport, PackageList packages, const PagePixels* page) {
    needs_page_pixels_ = false;
    missing_ = Box{};
    const IndexedObjects objects(*this, packages);
    // Example: viewport (0, 0, 1000, 800), prefetch 256, size 512 gives keep (-256, -256, 1256,
    // 1056). Then tx0 = ty0 = -1, tx1 = floor_div(1255, 512) = 2 and ty1 = floor_div(1055, 512) =
    // 2: 16 tiles. At most 64 x 64 tiles from the top-left are visited.
    const Box keep = viewport.inflate(options_.prefetch);
    if (!keep.empty()) {
        const std::int64_t size = options_.tile_size;
        const std::int64_t tx0 = floor_div(keep.left, size), ty0 = floor_div(keep.top, size);
        const std::int64_t tx1 = std::min(floor_div(keep.right - 1, size), tx0 + kMaxTilesAcross - 1);
        const std::int64_t ty1 = std::min(floor_div(keep.bottom - 1, size), ty0 + kMaxTilesAcross - 1);
        for (std::int64_t ty = ty0; ty <= ty1; ++ty) {
            for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
                const TileKey key{tx, ty};
                Tile& tile = tiles_[key];
                // Every visited tile gets a new clock value, so last_use orders tiles by their
                // latest viewport visit.
                tile.last_use = ++clock_;
                if (tile.fresh || !tile.dirty.empty()) render_tile(key, tile, objects, page);
            }
        }
    }
    // Releasing after rendering counts the tiles just allocated.
    release_for_memory(keep);

    std::vector<TileUpdate> updates;
    for (const TileKey& key : dropped_) {
        auto it = tiles_.find(key);
        // A dropped tile that was rendered again in this update gets its new image below instead
        // of a null message.
        if (it == tiles_.end() || !it->second.send) updates.push_back(TileUpdate{key, tile_rect(key), nullptr});
    }
    dropped_.clear();
    // Each changed tile is handed out once: send is cleared and on_page set, and the image pointer
    // refers into tiles_.
    for (auto& [key, tile] : tiles_) {
        if (!tile.send) continue;
        tile.send = false;
        tile.on_page = true;
        updates.push_back(TileUpdate{key, tile_rect(key), &tile.image});
    }
    return updates;
}

std::size_t TileCache::tile_count() const {
    // Only tiles holding a picture are counted; fresh or empty entries are not.
    return static_cast<std::size_t>(
        std::count_if(tiles_.begin(), tiles_.end(), [](const auto& entry) { return entry.second.rendered; }));
}

const tarn::RasterImage* TileCache::tile(const TileKey& key) const {
    auto it = tiles_.find(key);
    return it != tiles_.end() && it->second.rendered ? &it->second.image : nullptr;
}

}  // namespace layer
