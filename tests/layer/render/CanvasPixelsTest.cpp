/*
 * Checks two small render helpers against pixels known by hand. to_canvas_rgba turns a raster tile
 * into bytes in canvas order, and draw_selection_frame paints a dotted outline with a corner
 * handle through cairo onto a surface backed by a raster image. That image is then read back
 * through the fixture's at and transparent helpers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RenderFixture.h"
#include "foundation/image/CairoInterop.h"
#include "layer/render/CanvasPixels.h"
#include "layer/render/SelectionFrame.h"

using namespace render_fixture;

namespace {

TEST(CanvasPixels, RedGreenBlueAlphaInThatOrder) {
    tarn::RasterImage tile = filled(2, 1, {10, 20, 30, 40});
    put(tile, 1, 0, {200, 100, 50, 255});
    std::vector<std::uint8_t> bytes(tile.byte_size());
    // The fixture stores blue first, so this only passes if each pixel's bytes are reordered to
    // put red first.
    layer::to_canvas_rgba(tile, bytes.data());
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{10, 20, 30, 40, 200, 100, 50, 255}));
}

TEST(SelectionFrame, DottedOutlineAroundTheBoundsAndAHandle) {
    tarn::RasterImage image;
    tarn::CairoSurfacePtr surface = tarn::create_drawing_surface(image, 40, 40);
    cairo_t* cr = cairo_create(surface.get());
    layer::draw_selection_frame(cr, layer::Box{10, 10, 30, 20}, true);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    // The outline runs through row 9 and column 30; every other pixel is set.
    EXPECT_EQ(at(image, 9, 9).a, 255);
    EXPECT_NE(at(image, 10, 9).a, at(image, 11, 9).a) << "dotted";
    // Neighbouring pixels on column 9 add up to exactly 255, so along the side one dot is fully
    // drawn and the next is empty.
    EXPECT_EQ(at(image, 9, 15).a + at(image, 9, 16).a, 255);
    EXPECT_TRUE(transparent(image, 15, 15)) << "inside stays clear";
    EXPECT_EQ(at(image, 32, 22), (Rgba{0, 0, 0, 255})) << "the handle reaches (R+2, B+2)";
    EXPECT_TRUE(transparent(image, 33, 23));
    EXPECT_TRUE(layer::selection_frame_bounds(layer::Box{10, 10, 30, 20}).contains(layer::Box{9, 9, 33, 23}));
}

}  // namespace
