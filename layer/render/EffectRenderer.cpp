/*
 * Implements four area effects (mosaic, lens, blur, negative) over a rectangle of pixels, with
 * geometry helpers for the source pixels an output area needs and the output pixels a change
 * invalidates. compute_effect reads an opaque source image covering source_box and fills an image
 * the size of the requested part of the rectangle. write_effect then copies that result into a
 * target, limited to the effect's shape and a clip. Callers size the source with
 * effect_source_area. Any read beyond the source clamps to its nearest pixel.
 */
#include "layer/render/EffectRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace layer {

namespace {

constexpr std::int64_t kBlock = 8;
constexpr double kCornerRadius = 5;
constexpr double kQuarterTurn = 1.5707964;

// Reads the source pixel nearest to (x, y) inside the source box.
const std::uint8_t* source_pixel(const tarn::RasterImage& source, const Box& box, std::int64_t x, std::int64_t y) {
    // Clamping keeps every read inside the source; the box must not be empty, which compute_effect
    // checks before any operation runs.
    x = std::clamp(x, box.left, box.right - 1);
    y = std::clamp(y, box.top, box.bottom - 1);
    return source.pixel(static_cast<std::int32_t>(x - box.left), static_cast<std::int32_t>(y - box.top));
}

// dest is the box that `out` covers, so (x, y) must lie inside it.
std::uint8_t* out_pixel(tarn::RasterImage& out, const Box& dest, std::int64_t x, std::int64_t y) {
    return out.pixel(static_cast<std::int32_t>(x - dest.left), static_cast<std::int32_t>(y - dest.top));
}

// Snaps v to the start of its 8-pixel block counted from origin: origin 3 and v 20 give 3 + 17/8*8
// = 19. Callers pass v at or right of origin, so the truncating division rounds down.
std::int64_t block_start(std::int64_t v, std::int64_t origin) { return origin + (v - origin) / kBlock * kBlock; }

void mosaic(const EffectArea& e, const tarn::RasterImage& src, const Box& sb, const Box& dest, tarn::RasterImage& out) {
    const Box& r = e.rect;
    // Starting at the block that holds dest's corner keeps blocks aligned to the rectangle's
    // corner however dest cuts the rectangle. Separate pieces therefore agree on each block's
    // average when each is given the block's full source.
    for (std::int64_t by = block_start(dest.top, r.top); by < dest.bottom; by += kBlock) {
        for (std::int64_t bx = block_start(dest.left, r.left); bx < dest.right; bx += kBlock) {
            // Blocks at the rectangle's right and bottom edges are cut short.
            const Box block{bx, by, std::min(bx + kBlock, r.right), std::min(by + kBlock, r.bottom)};
            // Averaged over the pixels that exist; a block outside them takes the nearest one.
            Box known = block.intersect(sb);
            // When the source holds none of the block, one clamped pixel gives its colour, which
            // also keeps count above zero.
            if (known.empty()) known = Box::sized(std::clamp(bx, sb.left, sb.right - 1), std::clamp(by, sb.top, sb.bottom - 1), 1, 1);
            std::uint64_t sum[3] = {0, 0, 0};
            for (std::int64_t y = known.top; y < known.bottom; ++y)
                for (std::int64_t x = known.left; x < known.right; ++x) {
                    const std::uint8_t* p = source_pixel(src, sb, x, y);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            const std::uint64_t count = static_cast<std::uint64_t>(known.width() * known.height());
            const Box fill = block.intersect(dest);
            for (std::int64_t y = fill.top; y < fill.bottom; ++y)
                for (std::int64_t x = fill.left; x < fill.right; ++x) {
                    std::uint8_t* o = out_pixel(out, dest, x, y);
                    // Truncated average of the known pixels; alpha is forced opaque.
                    for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(sum[c] / count);
                    o[3] = 255;
                }
        }
    }
}

// Where the lens takes the pixel (x, y) from, in the same coordinates.
std::pair<std::int64_t, std::int64_t> lens_source(const Box& r, std::int64_t x, std::int64_t y) {
    // Both axes are scaled by half the width, so the lens is circular with radius w/2 even in a
    // tall rectangle.
    const double w = static_cast<double>(r.width()), h = static_cast<double>(r.height());
    const double half = w / 2, cx = w / 2, cy = h / 2;
    const double vx = static_cast<double>(x - r.left) - cx, vy = static_cast<double>(y - r.top) - cy;
    const double d = std::sqrt(vx * vx + vy * vy);
    // The centre maps to itself, which also avoids dividing by zero below.
    if (d < 1e-6) return {x, y};
    // k rises from 0 at the centre to 1 at distance w/2, so the source lies closer to the centre
    // than the pixel (magnifying). At d = w/4, k is about 0.29, so the pixel reads from 0.29*w/2
    // away; at distance w/2 a pixel reads itself.
    const double k = 1 - std::cos(d / half * kQuarterTurn);
    const double px = cx + vx / d * k * half, py = cy + vy / d * k * half;
    // Truncated toward zero, then kept inside the rectangle (|px| stays below 3w, far
    // inside 64 bits).
    return {r.left + std::clamp<std::int64_t>(static_cast<std::int64_t>(px), 0, r.width() - 1),
            r.top + std::clamp<std::int64_t>(static_cast<std::int64_t>(py), 0, r.height() - 1)};
}

// The lens moves no pixel's source faster than about 2.3 pixels per pixel, so sources
// sampled every kLensSampleStep pixels, grown by kLensSamplePad, hold every source.
constexpr std::int64_t kLensSampleStep = 8;
constexpr std::int64_t kLensSamplePad = 16;

// Bounds the lens's sources for d by running lens_source on a grid every kLensSampleStep pixels,
// always including the last row and column, then padding and clipping to the rectangle.
Box lens_source_area(const Box& r, const Box& d) {
    // Sampling an area far larger than any view would cost more than it saves.
    if (d.width() / kLensSampleStep * (d.height() / kLensSampleStep) > (std::int64_t{1} << 16)) return r;
    Box sources;
    auto take = [&](std::int64_t x, std::int64_t y) {
        const auto [sx, sy] = lens_source(r, x, y);
        sources = sources.unite(Box{sx, sy, sx + 1, sy + 1});
    };
    // The step is clamped to the last row so that it is sampled exactly once; the loop ends after
    // it.
    for (std::int64_t y = d.top;; y = std::min(y + kLensSampleStep, d.bottom - 1)) {
        for (std::int64_t x = d.left;; x = std::min(x + kLensSampleStep, d.right - 1)) {
            take(x, y);
            if (x == d.right - 1) break;
        }
        if (y == d.bottom - 1) break;
    }
    return sources.inflate(kLensSamplePad).intersect(r);
}

// Each output pixel is a copy of one source pixel, without interpolation.
void lens(const EffectArea& e, const tarn::RasterImage& src, const Box& sb, const Box& dest, tarn::RasterImage& out) {
    for (std::int64_t y = dest.top; y < dest.bottom; ++y) {
        for (std::int64_t x = dest.left; x < dest.right; ++x) {
            const auto [sx, sy] = lens_source(e.rect, x, y);
            std::memcpy(out_pixel(out, dest, x, y), source_pixel(src, sb, sx, sy), 4);
        }
    }
}

void blur(const EffectArea& e, const tarn::RasterImage& src, const Box& sb, const Box& dest, tarn::RasterImage& out) {
    static constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 12, 2}, {1, 2, 1}};
    const Box& r = e.rect;
    for (std::int64_t y = dest.top; y < dest.bottom; ++y) {
        for (std::int64_t x = dest.left; x < dest.right; ++x) {
            std::uint8_t* o = out_pixel(out, dest, x, y);
            // The rectangle's outer ring is copied unchanged, so the kernel never reads outside
            // the rectangle.
            if (x == r.left || y == r.top || x == r.right - 1 || y == r.bottom - 1) {
                std::memcpy(o, source_pixel(src, sb, x, y), 4);
                continue;
            }
            int sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const std::uint8_t* p = source_pixel(src, sb, x + i - 1, y + j - 1);
                    for (int c = 0; c < 4; ++c) sum[c] += kWeights[j][i] * p[c];
                }
            // The weights sum to 24, so a flat area keeps its value; alpha is blurred like the
            // colours.
            for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>(sum[c] / 24);
        }
    }
}

void negative(const tarn::RasterImage& src, const Box& sb, const Box& dest, tarn::RasterImage& out) {
    for (std::int64_t y = dest.top; y < dest.bottom; ++y)
        for (std::int64_t x = dest.left; x < dest.right; ++x) {
            const std::uint8_t* p = source_pixel(src, sb, x, y);
            std::uint8_t* o = out_pixel(out, dest, x, y);
            for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(255 - p[c]);
            // Alpha is carried over unchanged.
            o[3] = p[3];
        }
}

}  // namespace

// Treats kMosaic..kNegative and kRectArea..kRoundedArea as inclusive ranges of values.
bool EffectArea::paints() const {
    return operation >= memo::EffectObject::kMosaic && operation <= memo::EffectObject::kNegative &&
           shape >= memo::EffectObject::kRectArea && shape <= memo::EffectObject::kRoundedArea && !rect.empty();
}

Box effect_source_area(const EffectArea& e, const Box& dest) {
    const Box d = dest.intersect(e.rect);
    if (d.empty()) return {};
    switch (e.operation) {
    case memo::EffectObject::kMosaic:
        // Widens to whole blocks: with the rectangle's left at 0, dest columns 10..20 start blocks
        // at 8 and 16, so the source spans 8..24 before clipping to the rectangle.
        return Box{block_start(d.left, e.rect.left), block_start(d.top, e.rect.top),
                   block_start(d.right - 1, e.rect.left) + kBlock, block_start(d.bottom - 1, e.rect.top) + kBlock}
            .intersect(e.rect);
    // Each blurred pixel reads its eight neighbours, hence a one-pixel ring.
    case memo::EffectObject::kBlur: return d.inflate(1).intersect(e.rect);
    case memo::EffectObject::kLens: return lens_source_area(e.rect, d);
    default: return d;
    }
}

// For a mosaic a change alters every block it touches, and a blur spreads it by one pixel. The
// lens's inverse mapping is not computed, so the whole lens rectangle is reported.
Box effect_damage_area(const EffectArea& e, const Box& changed) {
    const Box c = changed.intersect(e.rect);
    if (c.empty()) return {};
    switch (e.operation) {
    case memo::EffectObject::kMosaic: return effect_source_area(e, c);
    case memo::EffectObject::kBlur: return c.inflate(1).intersect(e.rect);
    case memo::EffectObject::kLens: return e.rect;
    default: return c;
    }
}

bool inside_effect_shape(const EffectArea& e, std::int64_t x, std::int64_t y) {
    const Box& r = e.rect;
    if (!r.contains(x, y)) return false;
    // Tests the pixel's centre, hence the 0.5.
    const double px = static_cast<double>(x - r.left) + 0.5, py = static_cast<double>(y - r.top) + 0.5;
    const double w = static_cast<double>(r.width()), h = static_cast<double>(r.height());
    switch (e.shape) {
    case memo::EffectObject::kEllipseArea: {
        // Normalises to the unit circle: the ellipse touches all four sides of the rectangle.
        const double nx = (px - w / 2) / (w / 2), ny = (py - h / 2) / (h / 2);
        return nx * nx + ny * ny <= 1.0;
    }
    case memo::EffectObject::kRoundedArea: {
        // The radius is capped at half of each side, so small rectangles still get a valid corner.
        const double rad = std::min({kCornerRadius, w / 2, h / 2});
        // Clamps the point into the rectangle inset by rad; the distance to the clamped point is
        // zero along the straight parts and measures the corner circle only in the corners.
        const double cx = px < rad ? rad : (px > w - rad ? w - rad : px);
        const double cy = py < rad ? rad : (py > h - rad ? h - rad : py);
        const double dx = px - cx, dy = py - cy;
        return dx * dx + dy * dy <= rad * rad;
    }
    default: return true;
    }
}

void compute_effect(const EffectArea& e, const tarn::RasterImage& source, const Box& source_box, const Box& dest,
                    tarn::RasterImage& out) {
    const Box d = dest.intersect(e.rect);
    // out always ends sized to dest clipped to the rectangle, even when nothing is computed below.
    out.create(static_cast<std::int32_t>(d.width()), static_cast<std::int32_t>(d.height()));
    if (d.empty() || source_box.empty() || source.empty() || !e.paints()) return;
    switch (e.operation) {
    case memo::EffectObject::kMosaic: mosaic(e, source, source_box, d, out); break;
    case memo::EffectObject::kLens: lens(e, source, source_box, d, out); break;
    case memo::EffectObject::kBlur: blur(e, source, source_box, d, out); break;
    case memo::EffectObject::kNegative: negative(source, source_box, d, out); break;
    default: break;
    }
}

void write_effect(const EffectArea& e, const tarn::RasterImage& result, const Box& dest, tarn::RasterImage& target,
                  const Box& target_box, const Box& clip) {
    if (!e.paints()) return;
    const Box d = dest.intersect(e.rect);
    const Box area = d.intersect(target_box).intersect(clip);
    // The result must have dest's clipped size exactly; a result made for another area is ignored.
    if (area.empty() || result.width() != d.width() || result.height() != d.height()) return;
    for (std::int64_t y = area.top; y < area.bottom; ++y) {
        std::uint8_t* t = target.pixel(static_cast<std::int32_t>(area.left - target_box.left),
                                       static_cast<std::int32_t>(y - target_box.top));
        const std::uint8_t* s = result.pixel(static_cast<std::int32_t>(area.left - d.left),
                                             static_cast<std::int32_t>(y - d.top));
        for (std::int64_t x = area.left; x < area.right; ++x, t += 4, s += 4) {
            if (!inside_effect_shape(e, x, y)) continue;
            t[0] = s[0];
            t[1] = s[1];
            t[2] = s[2];
            // Only the colour comes from the result; each written pixel becomes fully opaque.
            t[3] = 255;
        }
    }
}

}  // namespace layer
