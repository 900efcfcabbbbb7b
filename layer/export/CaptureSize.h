#pragma once

#include <cstdint>
#include <optional>

namespace layer {

// The size of a page picture. The page reports it, so it is checked before anything of that
// size is made: the product is computed in 64 bits and held against kMaxCapturePixels.
struct CaptureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    // About 1 GiB of pixels; a larger page is refused instead of allocated.
    static constexpr std::int64_t kMaxCapturePixels = std::int64_t{1} << 28;

    // A size of at least one pixel a side and at most kMaxCapturePixels in all; none else.
    static std::optional<CaptureSize> checked(std::int64_t width, std::int64_t height);
};

// The picture's height when it is scaled to a printed width of 640 pixels: 640 * height /
// width, rounded down, in 64 bits (no intermediate rounding to 0). None for a width of 0 or
// less, a negative height, or a result beyond 32 bits.
std::optional<std::int32_t> print_height(std::int64_t width, std::int64_t height);

}  // namespace layer
