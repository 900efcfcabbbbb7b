/*
 * Wraps a RasterImage's pixels in a cairo surface and keeps one context on it, rebuilding that
 * context when cairo reports an error. It also offers two direct pixel passes: clearing a
 * rectangle, and turning premultiplied pixels back into straight alpha. Both passes first clip
 * their box to the image.
 */
#include "layer/render/DrawingContext.h"

#include <algorithm>
#include <cstring>

namespace layer {

namespace {
Box image_part(const tarn::RasterImage& image, const Box& box) {
    return box.intersect(Box::sized(0, 0, image.width(), image.height()));
}
}  // namespace

DrawingContext::DrawingContext(tarn::RasterImage& image, cairo_antialias_t antialias)
    : surface_(tarn::wrap_pixels(image)), antialias_(antialias) {
    open();
}

DrawingContext::~DrawingContext() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    // The surface is flushed after the context is gone, so the image holds everything drawn
    // through it.
    flush();
}

void DrawingContext::open() {
    if (!surface_) return;
    cr_ = cairo_create(surface_.get());
    cairo_set_antialias(cr_, antialias_);
}

bool DrawingContext::recover() {
    // Returns false when there is no context (an empty image) or the context is healthy; otherwise
    // the broken context is replaced by a fresh one with the same antialias setting.
    if (cr_ == nullptr || cairo_status(cr_) == CAIRO_STATUS_SUCCESS) return false;
    cairo_destroy(cr_);
    cr_ = nullptr;
    open();
    return true;
}

void DrawingContext::flush() const {
    if (surface_) cairo_surface_flush(surface_.get());
}

void clear_pixels(tarn::RasterImage& image, const Box& box) {
    const Box b = image_part(image, box);
    if (b.empty()) return;
    for (std::int64_t y = b.top; y < b.bottom; ++y)
        std::memset(image.pixel(static_cast<std::int32_t>(b.left), static_cast<std::int32_t>(y)), 0,
                    static_cast<std::size_t>(b.width()) * 4);
}

void unpremultiply_pixels(tarn::RasterImage& image, const Box& box) {
    const Box b = image_part(image, box);
    for (std::int64_t y = b.top; y < b.bottom; ++y) {
        std::uint8_t* p = image.pixel(static_cast<std::int32_t>(b.left), static_cast<std::int32_t>(y));
        for (std::int64_t x = b.left; x < b.right; ++x, p += 4) {
            const unsigned a = p[3];
            // Opaque pixels already equal their straight values; a fully transparent pixel has no
            // colour, so it is zeroed rather than divided by zero.
            if (a == 255) continue;
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            // Rounded division: a channel of 64 at alpha 128 becomes (64*255 + 64) / 128 = 128;
            // min caps channels that exceed their alpha.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255 + a / 2) / a));
        }
    }
}

}  // namespace layer
