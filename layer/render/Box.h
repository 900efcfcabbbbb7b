#pragma once

#include <algorithm>
#include <cstdint>

#include "memo/Geometry.h"

namespace layer {

// A rectangle in page or device pixels, right and bottom exclusive, in 64 bits: sizes from
// files and peers are hostile (right - left of two 32-bit values overflows 32 bits), and the
// renderer adds margins to them. Empty when right <= left or bottom <= top.
struct Box {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    bool operator==(const Box&) const = default;

    // A stored rectangle, normalised (left/right and top/bottom swapped when reversed).
    static Box from(const memo::Rect& r) {
        return Box{std::min<std::int64_t>(r.left, r.right), std::min<std::int64_t>(r.top, r.bottom),
                   std::max<std::int64_t>(r.left, r.right), std::max<std::int64_t>(r.top, r.bottom)};
    }
    static Box sized(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
        return Box{x, y, x + width, y + height};
    }

    bool empty() const { return right <= left || bottom <= top; }
    std::int64_t width() const { return right - left; }
    std::int64_t height() const { return bottom - top; }
    bool contains(std::int64_t x, std::int64_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool contains(const Box& b) const {
        return b.empty() || (left <= b.left && top <= b.top && b.right <= right && b.bottom <= bottom);
    }
    bool intersects(const Box& b) const {
        return !empty() && !b.empty() && left < b.right && b.left < right && top < b.bottom && b.top < bottom;
    }
    // Empty (all zero) when they do not overlap.
    Box intersect(const Box& b) const {
        Box r{std::max(left, b.left), std::max(top, b.top), std::min(right, b.right), std::min(bottom, b.bottom)};
        return r.empty() ? Box{} : r;
    }
    // The smallest box holding both; an empty side is ignored.
    Box unite(const Box& b) const {
        if (empty()) return b;
        if (b.empty()) return *this;
        return Box{std::min(left, b.left), std::min(top, b.top), std::max(right, b.right), std::max(bottom, b.bottom)};
    }
    Box inflate(std::int64_t d) const { return Box{left - d, top - d, right + d, bottom + d}; }
    Box offset(std::int64_t dx, std::int64_t dy) const { return Box{left + dx, top + dy, right + dx, bottom + dy}; }
};

}  // namespace layer
