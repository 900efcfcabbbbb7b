#pragma once

#include <cstdint>

namespace tarn {

class RasterImage;

// A stateless resampling rule. `scale` fills the whole destination (at its current size)
// from the rectangle (x, y, width, height) of the source, horizontally into an intermediate
// image first, then vertically. It answers false, leaving the destination untouched, when
// either image is empty or the rectangle is empty or not inside the source. The process
// keeps one instance of each rule; they are immutable and may be used from any thread
// (on images that thread owns).
class Scaler {
public:
    virtual ~Scaler() = default;
    virtual bool scale(RasterImage& destination, const RasterImage& source, std::int32_t x, std::int32_t y,
                       std::int32_t width, std::int32_t height) const = 0;

    // Each destination pixel takes the source pixel at its position scaled by S / D.
    static const Scaler& nearest();
    // Box average when shrinking, linear interpolation with 8-bit weights when growing.
    static const Scaler& smooth();
    // 3-tap quadratic B-spline when growing in both directions, otherwise `smooth`.
    static const Scaler& quadratic();
    // 4-tap cubic Hermite when growing in both directions, otherwise `smooth`.
    static const Scaler& cubic();
};

}  // namespace tarn
