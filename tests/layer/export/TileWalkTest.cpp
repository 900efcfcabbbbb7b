/*
 * Checks the tile origins along one axis, the row-by-row grid built from them, and that the tiles
 * cover a page without crossing its edge.
 */
#include <gtest/gtest.h>

#include <vector>

#include "layer/export/TileWalk.h"

using layer::tile_steps;
using layer::tile_walk;
using layer::TileOrigin;

// Steps advance by the tile size and the last one is pulled back to length minus tile: 1000 / 300
// gives 0, 300, 600, then 700 instead of 900; a length or tile of zero or less gives no steps.
TEST(TileWalk, StepsEndAtThePageEdge) {
    const struct {
        std::int32_t length, tile;
        std::vector<std::int32_t> steps;
    } cases[] = {
        {1000, 300, {0, 300, 600, 700}},  // the last tile moves back to end at 1000
        {900, 300, {0, 300, 600}},        // an exact fit needs no overlap
        {300, 300, {0}},                  // exactly one tile
        {120, 300, {0}},                  // smaller than a tile: one at 0
        {301, 300, {0, 1}},
        {0, 300, {}},
        {100, 0, {}},
        {-4, 10, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tile_steps(c.length, c.tile), c.steps) << c.length << " / " << c.tile;
}

TEST(TileWalk, VisitsRowsTopDownEachLeftToRight) {
    const std::vector<TileOrigin> expected = {{0, 0},     {300, 0}, {400, 0},   {0, 200},  {300, 200},
                                              {400, 200}, {0, 250}, {300, 250}, {400, 250}};
    // Across 700 the steps are 0, 300 and 400; down 450 they are 0, 200 and 250.
    EXPECT_EQ(tile_walk(700, 450, 300, 200), expected);
}

TEST(TileWalk, EveryPixelIsCoveredAndNoTileLeavesThePage) {
    const std::int32_t width = 1234, height = 40'000, tw = 1000, th = 768;
    std::vector<int> covered_rows(height, 0);
    for (const TileOrigin& t : tile_walk(width, height, tw, th)) {
        ASSERT_GE(t.x, 0);
        ASSERT_GE(t.y, 0);
        ASSERT_LE(t.x + tw, width);
        ASSERT_LE(t.y + th, height);
        // Rows are counted from the first column only, since every column uses the same row steps.
        if (t.x == 0)
            for (int y = t.y; y < t.y + th; ++y) ++covered_rows[y];
    }
    for (int y = 0; y < height; ++y) ASSERT_GE(covered_rows[y], 1) << "row " << y;
}
