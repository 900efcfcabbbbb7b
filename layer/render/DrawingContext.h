#pragma once

#include <cairo.h>

#include "foundation/image/CairoInterop.h"
#include "foundation/image/RasterImage.h"
#include "layer/render/Box.h"

namespace layer {

// A cairo context drawing into a RasterImage's pixels (premultiplied while it draws). cairo's
// errors are sticky: one bad drawing call would silence every later one, so `recover` after
// each object replaces a context that fell into an error state. The image must outlive this
// object and keep its size meanwhile. One thread.
class DrawingContext {
public:
    DrawingContext(tarn::RasterImage& image, cairo_antialias_t antialias);
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // Null when the image is empty.
    cairo_t* cr() const { return cr_; }
    // True when the previous drawing left the context unusable (it has been replaced).
    bool recover();
    // Makes cairo's pending drawing visible in the image.
    void flush() const;

private:
    void open();

    tarn::CairoSurfacePtr surface_;
    cairo_t* cr_ = nullptr;
    cairo_antialias_t antialias_;
};

// Sets every pixel of the box (image coordinates, clipped to the image) to transparent.
void clear_pixels(tarn::RasterImage& image, const Box& box);
// Converts the box's pixels from cairo's premultiplied alpha to straight alpha.
void unpremultiply_pixels(tarn::RasterImage& image, const Box& box);

}  // namespace layer
