#pragma once

#include <cstdint>
#include <vector>

namespace layer {

// The tiles that cover a page of width x height with tiles of tile_width x tile_height, row
// by row, left to right. A tile that would cross the page's right or bottom edge is moved
// back so that it ends at the edge (it then overlaps its neighbour); a page smaller than a
// tile in a direction has one tile there at 0. Empty when any size is 0 or less.
struct TileOrigin {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TileOrigin&) const = default;
};

std::vector<TileOrigin> tile_walk(std::int32_t width, std::int32_t height, std::int32_t tile_width,
                                  std::int32_t tile_height);

// The origins of one direction of the walk (exposed for the row-by-row writers).
std::vector<std::int32_t> tile_steps(std::int32_t length, std::int32_t tile);

}  // namespace layer
