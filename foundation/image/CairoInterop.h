#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "foundation/image/RasterImage.h"

// Conversions between RasterImage and cairo image surfaces, for the code that draws with
// cairo (the annotation layer). Both use B, G, R, A bytes per pixel on little-endian
// machines (CAIRO_FORMAT_ARGB32), but cairo's alpha is premultiplied and ours is not:
// every copy below converts, and a surface that shares our pixels says so.
// Call from the thread that owns the image and the surface.
namespace tarn {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// Sizes `image` to width x height (released first, pixels cleared to transparent black) and
// answers a surface that draws straight into its pixels, so cairo drawing lands in the
// image. The surface borrows the pixels: it must be destroyed before the image is resized,
// released or destroyed. What cairo draws is premultiplied; pictures that keep alpha below
// 255 go through `unpremultiply` before they are treated as ours. Null on failure.
CairoSurfacePtr create_drawing_surface(RasterImage& image, std::int32_t width, std::int32_t height);

// A surface over the pixels of an existing image, with the same borrowing rule.
CairoSurfacePtr wrap_pixels(RasterImage& image);

// A new surface owning a premultiplied copy of the image. Null for an empty image.
CairoSurfacePtr to_cairo_surface(const RasterImage& image);

// Fills the image, at its current size, from the top-left of an ARGB32 or RGB24 image
// surface (un-premultiplying). False when the surface is not such an image surface or is
// smaller than the image.
bool read_from_surface(RasterImage& image, cairo_surface_t* surface);

// Draws the whole image stretched into the rectangle with the given operator.
void draw_to(cairo_t* context, const RasterImage& image, double x, double y, double width, double height,
             cairo_operator_t op = CAIRO_OPERATOR_OVER);

// In-place conversions between our straight alpha and cairo's premultiplied alpha.
void premultiply(RasterImage& image);
void unpremultiply(RasterImage& image);

}  // namespace tarn
