/*
 * Converts between RasterImage's straight-alpha B, G, R, A pixels and cairo ARGB32 image surfaces.
 * wrap_pixels and create_drawing_surface share the image's memory, while to_cairo_surface copies
 * each row into a new surface and premultiplies it. read_from_surface copies back and
 * un-premultiplies. draw_to paints a temporary premultiplied copy scaled into a rectangle. Each
 * surface it creates passes through surface_ok, so callers get null instead of a failed surface.
 */
#include "foundation/image/CairoInterop.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

// Rounds to nearest, e.g. channel 200 at alpha 128 gives (25600 + 127) / 255 = 100; opaque pixels
// are skipped unchanged.
void premultiply_row(std::uint8_t* p, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
    }
}

// Reverses premultiply_row with rounding, e.g. 100 at alpha 128 gives (25500 + 64) / 128 = 199;
// min clamps channels larger than alpha, and alpha 0 carries no color so it becomes black.
void unpremultiply_row(std::uint8_t* p, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255 + a / 2) / a));
    }
}

// Destroys a failed surface itself, so after false the caller holds nothing to free.
bool surface_ok(cairo_surface_t* surface) {
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return true;
    cairo_surface_destroy(surface);
    return false;
}

}  // namespace

// Passing row_bytes as the stride makes cairo address exactly the image's rows.
CairoSurfacePtr wrap_pixels(RasterImage& image) {
    if (image.empty()) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(image.data(), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                            static_cast<int>(image.row_bytes()));
    return surface_ok(surface) ? CairoSurfacePtr(surface) : nullptr;
}

CairoSurfacePtr create_drawing_surface(RasterImage& image, std::int32_t width, std::int32_t height) {
    image.create(width, height);  // cleared to transparent black
    return wrap_pixels(image);
}

CairoSurfacePtr to_cairo_surface(const RasterImage& image) {
    if (image.empty()) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    if (!surface_ok(surface)) return nullptr;
    // Flush before touching the data and mark_dirty afterwards so cairo notices the direct writes;
    // rows are copied one by one because the new surface's stride may differ from row_bytes.
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::int32_t y = 0; y < image.height(); ++y) {
        std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        std::memcpy(row, image.pixel(0, y), image.row_bytes());
        premultiply_row(row, image.width());
    }
    cairo_surface_mark_dirty(surface);
    return CairoSurfacePtr(surface);
}

bool read_from_surface(RasterImage& image, cairo_surface_t* surface) {
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    if (cairo_image_surface_get_width(surface) < image.width() ||
        cairo_image_surface_get_height(surface) < image.height()) {
        return false;
    }
    cairo_surface_flush(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    // Without pixel data the call succeeds only when there is nothing to copy.
    if (data == nullptr) return image.empty();
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::int32_t y = 0; y < image.height(); ++y) {
        std::uint8_t* row = image.pixel(0, y);
        std::memcpy(row, data + static_cast<std::ptrdiff_t>(y) * stride, image.row_bytes());
        // RGB24 leaves the fourth byte undefined, so alpha is forced opaque.
        if (format == CAIRO_FORMAT_RGB24) {
            for (std::int32_t x = 0; x < image.width(); ++x) row[x * 4 + 3] = 255;
        } else {
            unpremultiply_row(row, image.width());
        }
    }
    return true;
}

void draw_to(cairo_t* context, const RasterImage& image, double x, double y, double width, double height,
             cairo_operator_t op) {
    if (image.empty() || width <= 0 || height <= 0) return;
    CairoSurfacePtr surface = to_cairo_surface(image);
    if (!surface) return;
    // Save and restore keep the clip, transform, source and operator from leaking into the
    // caller's context.
    cairo_save(context);
    cairo_rectangle(context, x, y, width, height);
    cairo_clip(context);
    cairo_translate(context, x, y);
    // Maps image pixels onto the rectangle, e.g. a 100-wide image into width 250 scales by 2.5.
    cairo_scale(context, width / image.width(), height / image.height());
    cairo_set_source_surface(context, surface.get(), 0, 0);
    // Edge pixels stay solid when stretched instead of fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    cairo_set_operator(context, op);
    cairo_paint(context);
    cairo_restore(context);
}

// Works row by row through pixel(0, y), so any padding after each row is left alone.
void premultiply(RasterImage& image) {
    for (std::int32_t y = 0; y < image.height(); ++y) premultiply_row(image.pixel(0, y), image.width());
}

void unpremultiply(RasterImage& image) {
    for (std::int32_t y = 0; y < image.height(); ++y) unpremultiply_row(image.pixel(0, y), image.width());
}

}  // namespace tarn
