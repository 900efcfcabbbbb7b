/*
 * Keeps object bounds in a grid of square buckets keyed by packed cell coordinates, with a
 * separate list for objects spanning too many cells. Entries live in a vector addressed by index:
 * by_key_ maps keys to indices, buckets and the large list hold indices, and freed indices are
 * reused through free_. insert erases any old entry first, so it also moves objects. query marks
 * each entry with a per-call stamp in seen_, so an object met in several buckets is listed once.
 */
#include "layer/render/SpatialIndex.h"

#include <algorithm>

namespace layer {

// Examples: cell_of(-1) and cell_of(-256) both give -1, while cell_of(255) gives 0.
std::int64_t SpatialIndex::cell_of(std::int64_t v) {
    // Floor division: negative page coordinates (objects dragged above the page) are valid.
    return v >= 0 ? v / kCellSize : -((-v + kCellSize - 1) / kCellSize);
}

std::uint64_t SpatialIndex::cell_key(std::int64_t cx, std::int64_t cy) {
    // Packs cx into the high 32 bits and the low 32 bits of cy below it, so cx = 1, cy = -1 gives
    // 0x1FFFFFFFF.
    return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xFFFFFFFFull);
}

void SpatialIndex::insert(const ObjectKey& key, const Box& bounds) {
    erase(key);
    if (bounds.empty()) return;
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
        seen_.push_back(0);
    }
    Entry& e = entries_[index];
    e.key = key;
    e.bounds = bounds;
    e.live = true;
    by_key_.emplace(key, index);

    // Right and bottom are exclusive, hence the - 1: bounds 0..256 cover only cell 0, while
    // -10..300 cover cells -1 to 1.
    const std::int64_t cx0 = cell_of(bounds.left), cx1 = cell_of(bounds.right - 1);
    const std::int64_t cy0 = cell_of(bounds.top), cy1 = cell_of(bounds.bottom - 1);
    // Compared in two steps so that a hostile span cannot overflow the product.
    const std::int64_t columns = cx1 - cx0 + 1, rows = cy1 - cy0 + 1;
    // columns is at least 1 here, because empty bounds returned earlier.
    e.large = columns > kMaxCellsPerObject || rows > kMaxCellsPerObject / columns;
    if (e.large) {
        large_.push_back(index);
        return;
    }
    for (std::int64_t cy = cy0; cy <= cy1; ++cy)
        for (std::int64_t cx = cx0; cx <= cx1; ++cx) cells_[cell_key(cx, cy)].push_back(index);
}

void SpatialIndex::unlink(std::uint32_t index) {
    Entry& e = entries_[index];
    auto drop = [index](std::vector<std::uint32_t>& list) {
        auto it = std::find(list.begin(), list.end(), index);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    if (e.large) {
        drop(large_);
    } else {
        // The cells are recomputed from the stored bounds, the same ones insert used, so the
        // buckets it filled are the ones visited.
        const std::int64_t cx0 = cell_of(e.bounds.left), cx1 = cell_of(e.bounds.right - 1);
        const std::int64_t cy0 = cell_of(e.bounds.top), cy1 = cell_of(e.bounds.bottom - 1);
        for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
            for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
                auto it = cells_.find(cell_key(cx, cy));
                if (it == cells_.end()) continue;
                drop(it->second);
                // Emptied buckets are erased, so cells_.size() counts only occupied buckets, which
                // the cost test in query compares against.
                if (it->second.empty()) cells_.erase(it);
            }
        }
    }
    e.live = false;
    // The slot stays in entries_ and seen_; only its index is queued for the next insert.
    free_.push_back(index);
}

void SpatialIndex::erase(const ObjectKey& key) {
    auto it = by_key_.find(key);
    if (it == by_key_.end()) return;
    unlink(it->second);
    by_key_.erase(it);
}

void SpatialIndex::clear() {
    entries_.clear();
    free_.clear();
    by_key_.clear();
    cells_.clear();
    large_.clear();
    seen_.clear();
    stamp_ = 0;
}

Box SpatialIndex::bounds(const ObjectKey& key) const {
    auto it = by_key_.find(key);
    return it == by_key_.end() ? Box{} : entries_[it->second].bounds;
}

void SpatialIndex::query(const Box& area, std::vector<ObjectKey>& out) const {
    if (area.empty() || by_key_.empty()) return;
    if (++stamp_ == 0) {  // the stamp wrapped: forget old marks
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    auto take = [&](std::uint32_t index) {
        const Entry& e = entries_[index];
        if (seen_[index] == stamp_ || !e.bounds.intersects(area)) return;
        seen_[index] = stamp_;
        out.push_back(e.key);
    };
    for (std::uint32_t index : large_) take(index);

    const std::int64_t cx0 = cell_of(area.left), cx1 = cell_of(area.right - 1);
    const std::int64_t cy0 = cell_of(area.top), cy1 = cell_of(area.bottom - 1);
    const std::int64_t columns = cx1 - cx0 + 1, rows = cy1 - cy0 + 1;
    // Example: with 10 occupied buckets, a query spanning 4 x 4 cells (16 > 10) walks the 10
    // buckets instead of probing 16 cells.
    if (columns > static_cast<std::int64_t>(cells_.size()) ||
        rows > static_cast<std::int64_t>(cells_.size()) / columns) {
        // A query larger than the occupied grid: walking the buckets is cheaper.
        for (const auto& [cell, list] : cells_)
            for (std::uint32_t index : list) take(index);
        return;
    }
    for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
        for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
            auto it = cells_.find(cell_key(cx, cy));
            if (it == cells_.end()) continue;
            for (std::uint32_t index : it->second) take(index);
        }
    }
}

}  // namespace layer
