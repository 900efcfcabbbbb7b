/*
 * Implements RasterImage's storage, one 32-bit word per pixel in row-major order with byte access
 * through pixel(), and its rectangle operations. Every copy and blend first passes through clip,
 * which moves and shrinks the destination rectangle and the source origin together until both lie
 * inside their images; rows are then walked with byte pointers, four bytes per pixel. Moves leave
 * the source empty, and create and release drop the old storage.
 */
#include "foundation/image/RasterImage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/image/ImageLimits.h"
#include "foundation/image/PixelOperation.h"
#include "foundation/image/Scaler.h"
#include "foundation/stream/IOException.h"

namespace tarn {

namespace {

// A rectangle of the destination and the source origin that maps onto its top-left.
struct Span {
    std::int32_t x, y, width, height, source_x, source_y;
};

// Clips so that the rectangle lies inside both images; false when nothing remains.
bool clip(Span& span, const RasterImage& destination, const RasterImage& source) {
    // Works in 64 bits so negative offsets and sums near the int32 limits cannot overflow.
    std::int64_t x = span.x, y = span.y, w = span.width, h = span.height;
    std::int64_t sx = span.source_x, sy = span.source_y;
    // A negative destination offset moves the source origin by the same amount: x = -3, width 10,
    // source_x 0 becomes x 0, width 7, source_x 3.
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    // The same for a negative source origin, which moves the destination instead.
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    // The width is then cut to what remains in both images from the new origins.
    w = std::min({w, destination.width() - x, source.width() - sx});
    h = std::min({h, destination.height() - y, source.height() - sy});
    if (w <= 0 || h <= 0) return false;
    span = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),  static_cast<std::int32_t>(w),
            static_cast<std::int32_t>(h), static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
    return true;
}

std::uint8_t add_alpha(std::uint8_t d, std::uint8_t s) {
    return static_cast<std::uint8_t>(std::min(255, d + s));
}

}  // namespace

// A size of 0 or less gives an empty image; a size that is too large throws from create.
RasterImage::RasterImage(std::int32_t width, std::int32_t height) { create(width, height); }

RasterImage::RasterImage(RasterImage&& other) noexcept
    : pixels_(std::move(other.pixels_)), width_(other.width_), height_(other.height_) {
    // Cleared explicitly so other is empty with zero size whatever the moved-from vector holds.
    other.pixels_.clear();
    other.width_ = 0;
    other.height_ = 0;
}

RasterImage& RasterImage::operator=(RasterImage&& other) noexcept {
    if (this != &other) {
        pixels_ = std::move(other.pixels_);
        width_ = other.width_;
        height_ = other.height_;
        other.pixels_.clear();
        other.width_ = 0;
        other.height_ = 0;
    }
    return *this;
}

void RasterImage::create(std::int32_t width, std::int32_t height) {
    release();
    // Non-positive sizes leave the image released and empty, with no error.
    if (width <= 0 || height <= 0) return;
    // The old pixels are already gone when this throws.
    if (!image_size_acceptable(width, height)) throw IOException("Image too large");
    // Fresh storage: a shrink-to-fit of the old vector would keep its capacity.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
}

void RasterImage::release() {
    // Swapping with an empty temporary frees the capacity, which clear would keep.
    std::vector<std::uint32_t>().swap(pixels_);
    width_ = 0;
    height_ = 0;
}

void RasterImage::assign(const RasterImage& other) {
    if (this != &other) *this = other;
}

void RasterImage::copy_rows_from(std::int32_t x, std::int32_t y, const RasterImage& source) {
    // Copies the whole source with its top-left at (x, y), clipped like copy_rect.
    copy_rect(x, y, source.width(), source.height(), source, 0, 0);
}

void RasterImage::blit(std::int32_t x, std::int32_t y, const RasterImage& source,
                       const PixelOperation& operation) {
    Span span{x, y, source.width(), source.height(), 0, 0};
    if (!clip(span, *this, source)) return;
    for (std::int32_t row = 0; row < span.height; ++row) {
        std::uint8_t* d = pixel(span.x, span.y + row);
        const std::uint8_t* s = source.pixel(span.source_x, span.source_y + row);
        // One virtual call per pixel.
        for (std::int32_t i = 0; i < span.width; ++i, d += 4, s += 4) operation.apply(d, s);
    }
}

void RasterImage::copy_rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            const RasterImage& source, std::int32_t source_x, std::int32_t source_y) {
    Span span{x, y, width, height, source_x, source_y};
    if (!clip(span, *this, source)) return;
    const std::size_t bytes = static_cast<std::size_t>(span.width) * 4;
    for (std::int32_t row = 0; row < span.height; ++row) {
        // memmove: the source may be this image.
        std::memmove(pixel(span.x, span.y + row), source.pixel(span.source_x, span.source_y + row), bytes);
    }
}

void RasterImage::blend_alpha(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                              const RasterImage& source, std::int32_t source_x, std::int32_t source_y) {
    Span span{x, y, width, height, source_x, source_y};
    if (!clip(span, *this, source)) return;
    for (std::int32_t row = 0; row < span.height; ++row) {
        std::uint8_t* d = pixel(span.x, span.y + row);
        const std::uint8_t* s = source.pixel(span.source_x, span.source_y + row);
        for (std::int32_t i = 0; i < span.width; ++i, d += 4, s += 4) {
            const int a = s[3];
            // Alpha is 0-255 and scaled by >> 8, so even a = 255 keeps a trace of the destination:
            // d = 0, s = 255 gives (255 * 255) >> 8 = 254.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(d[c] + ((a * (s[c] - d[c])) >> 8));
            // Destination alpha becomes the clamped sum, as in PixelOperation's blend.
            d[3] = add_alpha(d[3], s[3]);
        }
    }
}

void RasterImage::blend_constant(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 const RasterImage& source, std::int32_t source_x, std::int32_t source_y,
                                 std::int32_t opacity) {
    Span span{x, y, width, height, source_x, source_y};
    if (!clip(span, *this, source)) return;
    // Opacity is clamped to 0-255 and acts on the colour bytes only; destination alpha is left as
    // it is.
    const int o = std::clamp(opacity, 0, 255);
    for (std::int32_t row = 0; row < span.height; ++row) {
        std::uint8_t* d = pixel(span.x, span.y + row);
        const std::uint8_t* s = source.pixel(span.source_x, span.source_y + row);
        for (std::int32_t i = 0; i < span.width; ++i, d += 4, s += 4) {
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(d[c] + ((o * (s[c] - d[c])) >> 8));
        }
    }
}

bool RasterImage::scale_from(const RasterImage& source, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, const Scaler& scaler) {
    // The scaler does all the work and its answer is returned.
    return scaler.scale(*this, source, x, y, width, height);
}

bool RasterImage::blit_scaled(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                              const RasterImage& source, std::int32_t source_x, std::int32_t source_y,
                              std::int32_t source_width, std::int32_t source_height, const Scaler& scaler,
                              const PixelOperation& operation) {
    // The intermediate size is checked first so an oversized target returns false instead of
    // throwing from create.
    if (!image_size_acceptable(width, height)) return false;
    // The scaled copy is made at full target size and then blitted, so clipping happens only after
    // scaling.
    RasterImage scaled(width, height);
    if (!scaler.scale(scaled, source, source_x, source_y, source_width, source_height)) return false;
    blit(x, y, scaled, operation);
    return true;
}

void RasterImage::flip_vertical() {
    const std::size_t words = static_cast<std::size_t>(width_);
    // Swaps row top with row bottom, moving inward; the middle row of an odd height stays, and a
    // height of 0 or 1 does nothing.
    for (std::int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels_.begin() + static_cast<std::ptrdiff_t>(top * words),
                         pixels_.begin() + static_cast<std::ptrdiff_t>((top + 1) * words),
                         pixels_.begin() + static_cast<std::ptrdiff_t>(bottom * words));
    }
}

}  // namespace tarn
