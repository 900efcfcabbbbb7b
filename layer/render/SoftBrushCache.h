#pragma once

#include <cstdint>
#include <list>

#include "foundation/image/RasterImage.h"
#include "memo/Geometry.h"

namespace layer {

// The few soft brushes in use, premultiplied and ready to stamp, by radius and colour. A
// stroke whose width changed simply asks for another radius. Holds at most kCapacity
// brushes; the least recently used one goes first. One thread.
class SoftBrushCache {
public:
    static constexpr std::size_t kCapacity = 8;

    const tarn::RasterImage& get(std::int32_t radius, memo::Color color);

private:
    struct Entry {
        std::int32_t radius;
        memo::Color color;
        tarn::RasterImage brush;
    };
    std::list<Entry> entries_;
};

}  // namespace layer
