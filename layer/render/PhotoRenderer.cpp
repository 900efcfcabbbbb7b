#include "layer/render/PhotoRenderer.h"

#include "layer/render/ImageDrawing.h"

namespace layer {

const tarn::RasterImage* photo_pixels(const memo::PhotoObject& photo) {
    return photo.pixels();
}

void draw_photo(const memo::PhotoObject& photo, const PaintTarget& t) {
    const tarn::RasterImage* picture = photo_pixels(photo);
    if (picture == nullptr || picture->width() > kMaxSurfaceSide || picture->height() > kMaxSurfaceSide) return;
    // RGB24 reads our B, G, R bytes and ignores the fourth: alpha is ignored without a copy.
    // cairo only reads a source surface, so lending it the const pixels is safe.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(picture->data()), CAIRO_FORMAT_RGB24, picture->width(), picture->height(),
        static_cast<int>(picture->row_bytes()));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        draw_stretched(t.cr, surface, picture->width(), picture->height(), t.to_device(Box::from(photo.rect())), t.clip,
                       CAIRO_FILTER_GOOD);
    }
    cairo_surface_destroy(surface);
}

}  // namespace layer
