#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/image/RasterImage.h"

namespace gui_testing {

// A rectangle of screen pixels, right and bottom exclusive.
struct ScreenBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool operator==(const ScreenBox&) const = default;
};

// A colour with a tolerance per channel.
struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    int tolerance = 8;
};

// The whole screen of the test's display, taken with ImageMagick's `import` into a PNG
// file at `path`. Empty when the capture failed.
tarn::RasterImage capture_screen(const std::string& path);

// The smallest box holding every pixel of that colour; nullopt when there is none.
std::optional<ScreenBox> box_of(const tarn::RasterImage& image, const Colour& colour);
// The same, looking only inside `within` (one of two windows side by side).
std::optional<ScreenBox> box_of(const tarn::RasterImage& image, const Colour& colour, const ScreenBox& within);
// How many pixels of that colour lie inside / outside the box.
std::int64_t count_inside(const tarn::RasterImage& image, const Colour& colour, const ScreenBox& box);
std::int64_t count_of(const tarn::RasterImage& image, const Colour& colour);

}  // namespace gui_testing
