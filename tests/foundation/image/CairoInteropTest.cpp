/*
 * Checks the bridge between RasterImage, whose bytes are B, G, R, A with straight alpha, and cairo
 * image surfaces. Copying into a surface multiplies each colour by alpha, and reading back divides
 * it out again within rounding. A drawing surface lets cairo paint straight into the image, and
 * draw_to stretches an image into a rectangle. Each check flushes the surface before reading
 * bytes, so cairo's pending drawing is in memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/image/CairoInterop.h"
#include "foundation/image/RasterImage.h"
#include "image/ImageFixtures.h"

namespace tarn {
namespace {

using image_fixtures::bytes_of;
using image_fixtures::filled;
using image_fixtures::pixel_of;
using Pixel = std::vector<std::uint8_t>;

// Rows lie `stride` bytes apart, which may be more than width * 4, so the address is computed from
// the surface's own stride.
Pixel surface_pixel(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const std::uint8_t* p =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(CairoInteropTest, CopiesPremultiplyAndReadingBackRestoresStraightAlpha) {
    RasterImage image = filled(3, 2, 200, 100, 50, 255);
    std::memcpy(image.pixel(1, 0), Pixel{200, 100, 50, 128}.data(), 4);
    std::memcpy(image.pixel(2, 1), Pixel{9, 9, 9, 0}.data(), 4);

    CairoSurfacePtr surface = to_cairo_surface(image);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface_pixel(surface.get(), 0, 0), (Pixel{200, 100, 50, 255}));
    // 200 * 128 / 255 is about 100.4, giving 100; likewise 100 gives 50 and 50 gives 25.
    EXPECT_EQ(surface_pixel(surface.get(), 1, 0), (Pixel{100, 50, 25, 128}));
    // Alpha 0 zeroes every channel, so the 9, 9, 9 colour is lost and reads back as 0.
    EXPECT_EQ(surface_pixel(surface.get(), 2, 1), (Pixel{0, 0, 0, 0}));

    RasterImage back(3, 2);
    ASSERT_TRUE(read_from_surface(back, surface.get()));
    EXPECT_EQ(pixel_of(back, 0, 0), (Pixel{200, 100, 50, 255}));
    const Pixel half = pixel_of(back, 1, 0);
    // Dividing back is not exact (100 * 255 / 128 is about 199.2), so one step of rounding is
    // allowed.
    EXPECT_NEAR(half[0], 200, 1);
    EXPECT_NEAR(half[1], 100, 1);
    EXPECT_NEAR(half[2], 50, 1);
    EXPECT_EQ(half[3], 128);
    EXPECT_EQ(pixel_of(back, 2, 1), (Pixel{0, 0, 0, 0}));

    // A target of a different size is refused, and an empty image yields no surface.
    RasterImage too_big(4, 2);
    EXPECT_FALSE(read_from_surface(too_big, surface.get()));
    EXPECT_FALSE(to_cairo_surface(RasterImage()));
}

TEST(CairoInteropTest, DrawingSurfaceWritesIntoTheImage) {
    RasterImage image;
    // The image is resized to 10x10 and starts fully transparent.
    CairoSurfacePtr surface = create_drawing_surface(image, 10, 10);
    ASSERT_TRUE(surface);
    ASSERT_EQ(image.width(), 10);
    EXPECT_EQ(pixel_of(image, 0, 0), (Pixel{0, 0, 0, 0}));
    cairo_t* context = cairo_create(surface.get());
    cairo_set_source_rgb(context, 1.0, 0.0, 0.0);
    cairo_rectangle(context, 2, 2, 3, 3);
    cairo_fill(context);
    cairo_destroy(context);
    cairo_surface_flush(surface.get());
    // Opaque red lands as B, G, R, A = 0, 0, 255, 255; the rectangle covers pixels 2 to 4, so
    // (3,3) is filled and (6,6) is not.
    EXPECT_EQ(pixel_of(image, 3, 3), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel_of(image, 6, 6), (Pixel{0, 0, 0, 0}));
}

TEST(CairoInteropTest, DrawToStretchesTheImageIntoTheRectangle) {
    RasterImage target;
    CairoSurfacePtr surface = create_drawing_surface(target, 8, 8);
    ASSERT_TRUE(surface);
    const RasterImage blue = filled(2, 2, 255, 0, 0, 255);
    cairo_t* context = cairo_create(surface.get());
    // SOURCE replaces the target pixels instead of blending, and the 2x2 image is scaled to 4x4 at
    // (2,2).
    draw_to(context, blue, 2, 2, 4, 4, CAIRO_OPERATOR_SOURCE);
    cairo_destroy(context);
    cairo_surface_flush(surface.get());
    for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            const Pixel expected = inside ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 0};
            ASSERT_EQ(pixel_of(target, x, y), expected) << x << "," << y;
        }
    }
    // Every pixel here is either fully opaque or all zero, so the round trip must return identical
    // bytes.
    RasterImage copy = target;
    unpremultiply(copy);
    premultiply(copy);
    EXPECT_EQ(bytes_of(copy), bytes_of(target));
}

}  // namespace
}  // namespace tarn
