#pragma once

#include <cstdint>

namespace tarn {

// The largest picture any codec or `RasterImage::create` accepts: 2^25 pixels (128 MiB of
// pixels, e.g. 8192 x 4096). Decoders check a file's claimed size against it before they
// reserve anything, so a hostile header cannot make the server allocate gigabytes.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 25;

// True when width x height is a usable, non-empty size within the limit.
inline bool image_size_acceptable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
           width * height <= kMaxImagePixels;
}

}  // namespace tarn
