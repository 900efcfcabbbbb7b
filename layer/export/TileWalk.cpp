/*
 * Computes the tile origins that cover a page: each axis is stepped in tile-sized strides, and the
 * two lists are crossed row by row.
 */
#include "layer/export/TileWalk.h"

namespace layer {

std::vector<std::int32_t> tile_steps(std::int32_t length, std::int32_t tile) {
    std::vector<std::int32_t> steps;
    if (length <= 0 || tile <= 0) return steps;
    for (std::int64_t at = 0; at < length; at += tile) {
        std::int64_t origin = at;
        // Length 2500, tile 1024 gives 0, then 1024, then 2048 pulled back to 1476 so the last
        // tile ends at 2500; length 500 gives the single origin 0.
        if (origin + tile > length) origin = length > tile ? length - tile : 0;
        steps.push_back(static_cast<std::int32_t>(origin));
    }
    return steps;
}

std::vector<TileOrigin> tile_walk(std::int32_t width, std::int32_t height, std::int32_t tile_width,
                                  std::int32_t tile_height) {
    std::vector<TileOrigin> tiles;
    const std::vector<std::int32_t> xs = tile_steps(width, tile_width);
    const std::vector<std::int32_t> ys = tile_steps(height, tile_height);
    tiles.reserve(xs.size() * ys.size());
    for (std::int32_t y : ys)
        for (std::int32_t x : xs) tiles.push_back({x, y});
    return tiles;
}

}  // namespace layer
