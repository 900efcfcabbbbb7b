#pragma once

#include <cstdint>

namespace memo {

// Page coordinates in pixels from the top-left corner of the document, independent of scrolling.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// Right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;

    bool contains(Point p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
};

// Colours are 0x00BBGGRR.
using Color = std::uint32_t;

}  // namespace memo
