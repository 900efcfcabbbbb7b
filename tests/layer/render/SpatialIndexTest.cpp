/*
 * Tests that the spatial index maps object keys to boxes and answers area queries with each
 * touching key exactly once. The keys it covers include boxes spread over several buckets, boxes
 * too wide for buckets and keys that share an id but differ in slot. A second test checks that
 * inserting an existing key moves it, that erase removes it, and that empty boxes are never
 * stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "layer/render/SpatialIndex.h"

using layer::Box;
using layer::ObjectKey;
using layer::SpatialIndex;

namespace {

// The id's first word carries n, so key(1) and key(1, 1) share an id but are distinct keys.
ObjectKey key(std::uint32_t n, std::uint32_t slot = 0) { return ObjectKey{slot, memo::ObjectId(n, 0, 0, 0)}; }

std::vector<std::uint32_t> found(const SpatialIndex& index, const Box& area) {
    std::vector<ObjectKey> keys;
    index.query(area, keys);
    std::vector<std::uint32_t> ids;
    // Each hit is encoded as its id word plus 1000 per slot, so key(1, 1) reads as 1001. Sorting
    // makes the comparison independent of the order query returns keys in.
    for (const ObjectKey& k : keys) ids.push_back(k.id.word(0) + 1000 * k.slot);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(SpatialIndex, FindsWhatTouchesAnAreaOnceEach) {
    SpatialIndex index;
    index.insert(key(1), Box{0, 0, 10, 10});
    index.insert(key(2), Box{250, 250, 900, 300});  // across several buckets
    index.insert(key(3), Box{-600, -600, -500, -500});
    index.insert(key(4), Box{INT_MIN, 0, INT_MAX, 1});  // too wide for buckets
    index.insert(key(1, 1), Box{5, 5, 6, 6});         // same id, another package
    struct Case {
        Box area;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {Box{0, 0, 1, 1}, {1, 4}},
        {Box{9, 9, 300, 260}, {1, 2}},
        {Box{5, 5, 6, 6}, {1, 1001}},
        {Box{10, 10, 250, 250}, {}},
        {Box{-520, -520, -510, -510}, {3}},
        {Box{800, 290, 801, 291}, {2}},
        {Box{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {1, 2, 3, 4, 1001}},
        {Box{}, {}},
    };
    // The fourth case shows that right and bottom edges are exclusive: key 1 ends at 10 and key 2
    // starts at 250, the area's own bounds, so neither is found. A default Box finds nothing.
    for (const Case& c : cases) EXPECT_EQ(found(index, c.area), c.ids) << c.area.left << "," << c.area.top;
}

TEST(SpatialIndex, FollowsMovesAndRemovals) {
    SpatialIndex index;
    index.insert(key(1), Box{0, 0, 10, 10});
    // Inserting the same key again replaces its box rather than adding a second entry, so the old
    // area no longer finds it.
    index.insert(key(1), Box{1000, 1000, 1010, 1010});
    EXPECT_TRUE(found(index, Box{0, 0, 10, 10}).empty()) << "moved away";
    EXPECT_EQ(found(index, Box{1000, 1000, 1001, 1001}), std::vector<std::uint32_t>{1});
    EXPECT_EQ(index.bounds(key(1)), (Box{1000, 1000, 1010, 1010}));
    index.insert(key(2), Box{INT_MIN, 0, INT_MAX, 1});
    index.erase(key(2));
    index.erase(key(1));
    // Erasing a key that was never inserted leaves the size unchanged.
    index.erase(key(9));
    EXPECT_EQ(index.size(), 0u);
    EXPECT_TRUE(found(index, Box{INT_MIN, INT_MIN, INT_MAX, INT_MAX}).empty());
    EXPECT_TRUE(index.bounds(key(1)).empty());
    // {5, 5, 5, 9} has zero width, so insert skips it and size stays 0.
    index.insert(key(3), Box{5, 5, 5, 9});
    EXPECT_EQ(index.size(), 0u) << "empty bounds are not indexed";
}

}  // namespace
