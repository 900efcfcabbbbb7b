#pragma once

#include <cstdint>

namespace tarn {

// A stateless rule that combines one source pixel into one destination pixel (both four
// bytes B, G, R, A). The process keeps one instance of each rule; they are immutable and
// may be used from any thread.
class PixelOperation {
public:
    virtual ~PixelOperation() = default;
    virtual void apply(std::uint8_t* destination, const std::uint8_t* source) const = 0;

    // destination = source
    static const PixelOperation& copy();
    // each channel: min(255, d + s)
    static const PixelOperation& add();
    // each channel: max(0, d - s)
    static const PixelOperation& subtract();
    // a = source alpha (256 when 255); B, G, R: (d * (256 - a) + s * a) >> 8;
    // A = min(255, d.A + s.A)
    static const PixelOperation& blend();
};

}  // namespace tarn
