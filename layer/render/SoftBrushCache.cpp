/*
 * Keeps recently used soft brushes in a list with the newest first. A hit moves to the front; a
 * miss builds and premultiplies a new brush, and the oldest is dropped once the list holds more
 * than kCapacity.
 */
#include "layer/render/SoftBrushCache.h"

#include "foundation/image/CairoInterop.h"
#include "layer/render/SoftBrush.h"

namespace layer {

const tarn::RasterImage& SoftBrushCache::get(std::int32_t radius, memo::Color color) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->radius == radius && it->color == color) {
            // splice relinks the node without copying the image, so the moved brush keeps its
            // address.
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().brush;
        }
    }
    tarn::RasterImage brush = make_soft_brush(radius, color);
    tarn::premultiply(brush);
    entries_.push_front(Entry{radius, color, std::move(brush)});
    if (entries_.size() > kCapacity) entries_.pop_back();
    return entries_.front().brush;
}

}  // namespace layer
