/*
 * Draws soft strokes directly into pixel buffers without cairo. make_soft_brush builds a round
 * picture whose alpha falls off from the centre. stamp_brush blends that picture over the target
 * inside a clip. stamp_segment repeats stamp_brush at every Bresenham step of a line. The walk
 * jumps straight to the first step near the clip, using 128-bit arithmetic for the error term.
 */
#include "layer/render/SoftBrush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layer/render/PaintBounds.h"

namespace layer {

namespace {
// Products of two page extents need more than 64 bits.
__extension__ using Wide = __int128;
}  // namespace

tarn::RasterImage make_soft_brush(std::int32_t radius, memo::Color color) {
    // The upper bound admits the clamped line width plus the rim of 2, so the brush is at most 517
    // pixels across.
    const std::int32_t r = std::clamp(radius, 1, kMaxLineWidth + 2);
    const std::int32_t size = 2 * r + 1;
    tarn::RasterImage brush(size, size);
    const auto red = static_cast<std::uint8_t>(color & 0xFF);
    const auto green = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    const auto blue = static_cast<std::uint8_t>((color >> 16) & 0xFF);
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            const double dx = x - r, dy = y - r;
            // Example with r = 2: the centre has c = 1 and alpha 255. One pixel off, c = 0.5 and
            // alpha is floor(63.75) = 63. The corners, at distance sqrt(8), have c < 0 and alpha
            // 0.
            const double c = (r - std::sqrt(dx * dx + dy * dy)) / r;
            std::uint8_t* p = brush.pixel(x, y);
            // The pixel bytes go B, G, R, A, while the colour value keeps red in its low byte.
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            p[3] = c < 0 ? 0 : static_cast<std::uint8_t>(std::floor(255.0 * c * c));
        }
    }
    return brush;
}

void stamp_brush(tarn::RasterImage& target, const Box& clip, const tarn::RasterImage& brush, std::int64_t x,
                 std::int64_t y) {
    // The stamp is cut to both the clip and the target's own bounds, so the 32-bit pixel
    // addressing below stays in range.
    const Box area = Box::sized(x, y, brush.width(), brush.height())
                         .intersect(clip)
                         .intersect(Box::sized(0, 0, target.width(), target.height()));
    if (area.empty()) return;
    for (std::int64_t py = area.top; py < area.bottom; ++py) {
        const std::uint8_t* s = brush.pixel(static_cast<std::int32_t>(area.left - x), static_cast<std::int32_t>(py - y));
        std::uint8_t* d = target.pixel(static_cast<std::int32_t>(area.left), static_cast<std::int32_t>(py));
        for (std::int64_t px = area.left; px < area.right; ++px, s += 4, d += 4) {
            const unsigned sa = s[3];
            // A fully transparent brush pixel leaves the target unchanged.
            if (sa == 0) continue;
            const unsigned keep = 255 - sa;
            // Source-over on premultiplied values, alpha included as the fourth channel: d = s + d
            // * (255 - sa) / 255, rounded to nearest.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<std::uint8_t>(s[c] + (d[c] * keep + 127) / 255);
        }
    }
}

void stamp_segment(tarn::RasterImage& target, const Box& clip, const tarn::RasterImage& brush, std::int64_t x0,
                   std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t half_w = brush.width() / 2, half_h = brush.height() / 2;
    // On equal extents y is the major axis.
    const bool x_major = std::llabs(x1 - x0) > std::llabs(y1 - y0);
    std::int64_t major0 = x_major ? x0 : y0, major1 = x_major ? x1 : y1;
    std::int64_t minor0 = x_major ? y0 : x0, minor1 = x_major ? y1 : x1;
    // Swapping the ends makes every walk go up the major axis, so a segment drawn in either
    // direction puts its stamps on the same pixels.
    if (major0 > major1) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    const std::int64_t extent = major1 - major0;
    const std::int64_t minor_extent = std::llabs(minor1 - minor0);
    const std::int64_t minor_step = minor1 > minor0 ? 1 : -1;
    const std::int64_t start_error = extent / 2;

    // Only the steps whose stamp can reach the clip are walked. The error term of step t is
    // known in closed form, so a walk that starts in the middle of a segment billions of
    // pixels long puts every stamp exactly where a walk from its start would.
    const std::int64_t reach = std::max(brush.width(), brush.height()) + 1;
    const std::int64_t lo = x_major ? clip.left : clip.top, hi = x_major ? clip.right : clip.bottom;
    const std::int64_t first = std::max<std::int64_t>(0, lo - reach - major0);
    const std::int64_t last = std::min<std::int64_t>(extent, hi + reach - major0);
    if (first > last) return;
    // After step t the minor coordinate advanced n times, the least n with
    // start_error - (t + 1) * minor_extent + n * extent >= 0.
    const Wide owed = static_cast<Wide>(first + 1) * minor_extent - start_error;
    // Ceiling division. Example: extent 10, minor_extent 3, start_error 5, first 4. Then owed = 5
    // * 3 - 5 = 10, advanced = 1, and error = 5 - 15 + 10 = 0.
    const std::int64_t advanced = owed <= 0 ? 0 : static_cast<std::int64_t>((owed + extent - 1) / extent);
    std::int64_t minor = minor0 + minor_step * advanced;
    Wide error = start_error - static_cast<Wide>(first + 1) * minor_extent + static_cast<Wide>(advanced) * extent;
    for (std::int64_t t = first; t <= last; ++t) {
        // The first step already carries its error from the closed form; each later step applies
        // one Bresenham update.
        if (t > first) {
            error -= minor_extent;
            if (error < 0) {
                error += extent;
                minor += minor_step;
            }
        }
        const std::int64_t major = major0 + t;
        const std::int64_t px = x_major ? major : minor, py = x_major ? minor : major;
        stamp_brush(target, clip, brush, px - half_w, py - half_h);
    }
}

}  // namespace layer
