#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarn {

class PixelOperation;
class Scaler;

// A 32-bit picture: rows top to bottom, pixels left to right, no padding between rows, each
// pixel four bytes in memory order blue, green, red, alpha (255 opaque). This is cairo's
// ARGB32 layout on little-endian machines, except that our alpha is not premultiplied
// (see CairoInterop.h). The image owns its pixels; copies are deep. An image is used by one
// thread at a time.
//
// Rectangle operations clip against both images; `pixel` does not check bounds (callers
// stay inside).
class RasterImage {
public:
    RasterImage() = default;
    // Throws IOException when the size exceeds kMaxImagePixels (ImageLimits.h).
    RasterImage(std::int32_t width, std::int32_t height);
    RasterImage(const RasterImage& other) = default;
    RasterImage& operator=(const RasterImage& other) = default;
    RasterImage(RasterImage&& other) noexcept;
    RasterImage& operator=(RasterImage&& other) noexcept;
    ~RasterImage() = default;

    // Releases the previous contents and makes an image of that size, all pixels 0
    // (transparent black). A width or height of 0 or less gives the empty image.
    // Throws IOException when the size exceeds kMaxImagePixels.
    void create(std::int32_t width, std::int32_t height);
    // Frees the pixels; width and height become 0.
    void release();

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Address of pixel (x, y): data() + (y * width + x) * 4. No bounds check.
    std::uint8_t* pixel(std::int32_t x, std::int32_t y) { return data() + offset(x, y); }
    const std::uint8_t* pixel(std::int32_t x, std::int32_t y) const { return data() + offset(x, y); }
    // The first byte of the top row; null for an empty image.
    std::uint8_t* data() {
        return pixels_.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(pixels_.data());
    }
    const std::uint8_t* data() const {
        return pixels_.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(pixels_.data());
    }
    // Bytes of one row (width * 4) and of the whole picture.
    std::size_t row_bytes() const { return static_cast<std::size_t>(width_) * 4; }
    std::size_t byte_size() const { return row_bytes() * static_cast<std::size_t>(height_); }

    // Deep copy of size and pixels.
    void assign(const RasterImage& other);

    // Copies the overlapping part of `source` placed with its top-left corner at (x, y).
    void copy_rows_from(std::int32_t x, std::int32_t y, const RasterImage& source);
    // Applies `operation` to every pixel of `source` placed at (x, y) and the destination
    // pixel under it; parts outside this image are skipped.
    void blit(std::int32_t x, std::int32_t y, const RasterImage& source, const PixelOperation& operation);
    // Copies the rectangle, clipped to lie inside both images (a negative destination
    // origin moves the source origin by the same amount).
    void copy_rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   const RasterImage& source, std::int32_t source_x, std::int32_t source_y);
    // Clipped as copy_rect. a = source alpha; B, G, R: d += (a * (s - d)) >> 8;
    // A = min(255, d.A + s.A).
    void blend_alpha(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const RasterImage& source, std::int32_t source_x, std::int32_t source_y);
    // Clipped as copy_rect. B, G, R: d += (opacity * (s - d)) >> 8; alpha unchanged.
    void blend_constant(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        const RasterImage& source, std::int32_t source_x, std::int32_t source_y,
                        std::int32_t opacity);
    // Fills this image, at its current size, from the rectangle of `source`. False when
    // the scaler cannot (empty images, rectangle not inside the source).
    bool scale_from(const RasterImage& source, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height, const Scaler& scaler);
    // Scales the source rectangle to width x height and blits the result at (x, y) with
    // `operation`. False when scaling was impossible.
    bool blit_scaled(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const RasterImage& source, std::int32_t source_x, std::int32_t source_y,
                     std::int32_t source_width, std::int32_t source_height, const Scaler& scaler,
                     const PixelOperation& operation);
    // Reverses the order of the rows.
    void flip_vertical();
    // Makes `target` an image of the same size whose colours come from a palette of at most
    // 256 colours (median cut over B, G, R, A).
    void quantize_to(RasterImage& target) const;

private:
    std::size_t offset(std::int32_t x, std::int32_t y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)) *
               4;
    }

    std::vector<std::uint32_t> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace tarn
