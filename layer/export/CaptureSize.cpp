/*
 * Checks page picture sizes and scales print heights, doing the arithmetic in 64 bits.
 */
#include "layer/export/CaptureSize.h"

#include <limits>

namespace layer {

std::optional<CaptureSize> CaptureSize::checked(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (width > std::numeric_limits<std::int32_t>::max() || height > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    // Both sides are at most INT32_MAX here, so the product fits in 64 bits; 16384 x 16384 is
    // exactly the limit and 16385 x 16384 is refused.
    if (width * height > kMaxCapturePixels) return std::nullopt;
    return CaptureSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

std::optional<std::int32_t> print_height(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height < 0 || height > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    // Example: width 1280 and height 1000 give 500.
    const std::int64_t scaled = 640 * height / width;
    if (scaled > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(scaled);
}

}  // namespace layer
