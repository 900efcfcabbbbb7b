#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "layer/render/Box.h"
#include "memo/ObjectId.h"

namespace layer {

// An object of a document: the package it lives in (a slot number the owner maps to the
// package address) and its id. Never a pointer: packages can be replaced between calls.
struct ObjectKey {
    std::uint32_t slot = 0;
    memo::ObjectId id;
    bool operator==(const ObjectKey&) const = default;
};

struct ObjectKeyHash {
    std::size_t operator()(const ObjectKey& k) const {
        std::uint64_t h = k.slot;
        for (int i = 0; i < 4; ++i) h = (h ^ k.id.word(i)) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Which objects touch a page rectangle: a grid of square buckets over page space. An object
// is listed in every bucket its bounds meet; an object that would need more than
// `kMaxCellsPerObject` buckets (a hostile or page-sized one) goes to a short list that every
// query scans, so no size from a file can make the grid allocate without bound.
// Not thread-safe; owned by one TileCache.
class SpatialIndex {
public:
    static constexpr std::int64_t kCellSize = 256;
    static constexpr std::int64_t kMaxCellsPerObject = 256;

    // Adds the object, or moves it to new bounds. Empty bounds remove it.
    void insert(const ObjectKey& key, const Box& bounds);
    void erase(const ObjectKey& key);
    void clear();

    // The bounds last given for the object; empty when it is not indexed.
    Box bounds(const ObjectKey& key) const;
    std::size_t size() const { return by_key_.size(); }

    // Appends every object whose bounds intersect `area`, each once, in no particular order.
    void query(const Box& area, std::vector<ObjectKey>& out) const;

private:
    struct Entry {
        ObjectKey key;
        Box bounds;
        bool large = false;
        bool live = false;
    };

    static std::int64_t cell_of(std::int64_t v);
    static std::uint64_t cell_key(std::int64_t cx, std::int64_t cy);
    void unlink(std::uint32_t index);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;
    std::unordered_map<ObjectKey, std::uint32_t, ObjectKeyHash> by_key_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> large_;
    mutable std::vector<std::uint32_t> seen_;  // query stamp per entry, to list each once
    mutable std::uint32_t stamp_ = 0;
};

}  // namespace layer
