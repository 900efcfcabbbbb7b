/*
 * Renders memo objects through the fixture's Scene into a 64 by 48 tile and checks chosen pixels.
 * It covers stroke widths, outlined strokes, arrow heads, stamps that are found or missing,
 * photos, filled primitives and their opacity, braces and the soft brush picture. Each case builds
 * a fresh Scene, so objects never overlap.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "layer/render/PaintBounds.h"
#include "layer/render/SoftBrush.h"
#include "layer/render/StrokeRenderer.h"

using namespace render_fixture;
using layer::Box;

namespace {

const Box kArea = Box::sized(0, 0, 64, 48);

TEST(StrokePainting, PenCoversItsWidthAroundTheLine) {
    struct Case {
        std::int32_t width;
        int first_row, last_row;  // rows fully covered at x = 25
    } cases[] = {{1, 10, 10}, {5, 8, 12}, {0, 10, 10}, {-5, 10, 10}};
    for (const Case& c : cases) {
        Scene scene;
        scene.add(stroke({{5, 10}, {45, 10}}, c.width, kRed));
        const tarn::RasterImage tile = scene.render(kArea);
        for (int y = c.first_row; y <= c.last_row; ++y) EXPECT_EQ(at(tile, 25, y), (Rgba{255, 0, 0, 255})) << c.width;
        EXPECT_TRUE(transparent(tile, 25, c.first_row - 1)) << c.width;
        EXPECT_TRUE(transparent(tile, 25, c.last_row + 1)) << c.width;
    }
}

TEST(StrokePainting, SoftLineHasACoreInItsColourAndARimInTheBorderColour) {
    Scene scene;
    memo::StrokeObject s = stroke({{10, 20}, {50, 20}}, 3, kRed, memo::StrokeObject::kOutlined);
    s.border_color = kBlue;
    scene.add(s);
    const tarn::RasterImage tile = scene.render(kArea);
    // The core is sampled on the line and the rim four rows below it, where only the blue border
    // colour shows.
    const Rgba core = at(tile, 30, 20), rim = at(tile, 30, 24);
    EXPECT_GT(core.r, 200);
    EXPECT_LT(core.b, 50);
    EXPECT_GT(core.a, 250);
    EXPECT_GT(rim.b, 200) << rim;
    EXPECT_EQ(rim.r, 0) << rim;
    EXPECT_GT(rim.a, 0);
    EXPECT_TRUE(transparent(tile, 30, 26)) << "the rim reaches w + 2 from the line";
}

TEST(StrokePainting, ArrowHeadPointsBackAlongTheLine) {
    const auto head = layer::arrow_head({{0, 0}, {100, 0}}, true, 5);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->tip_x, 100);
    // 4w = 20 back from the tip at +-20 degrees: cos 20 = 0.9397, sin 20 = 0.342.
    EXPECT_EQ(head->wing1_x, 81);
    EXPECT_EQ(head->wing2_x, 81);
    EXPECT_EQ(head->wing1_y, -6);
    EXPECT_EQ(head->wing2_y, 6);
}

TEST(StrokePainting, ArrowHeadWithoutDirectionUsesTheNearestDistinctPointOrNothing) {
    const auto head = layer::arrow_head({{0, 0}, {100, 0}, {100, 0}}, true, 5);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->wing1_x, 81) << "the repeated end point is skipped";
    // When every point is the same, or there is only one point, there is no direction and no head.
    EXPECT_FALSE(layer::arrow_head({{7, 7}, {7, 7}}, true, 5));
    EXPECT_FALSE(layer::arrow_head({{7, 7}}, false, 5));

    Scene scene;
    memo::StrokeObject dot = stroke({{20, 20}, {20, 20}}, 3, kRed, memo::StrokeObject::kOutlined);
    dot.arrow_end = dot.arrow_start = true;
    scene.add(dot);
    EXPECT_GT(painted_pixels(scene.render(kArea)), 0) << "the dot is drawn, with no head";
}

TEST(StampPainting, MissingStampIsARedCross) {
    Scene scene;
    // No picture is stored in scene.stamps under this name, so a red cross is drawn corner to
    // corner. Both corners and the crossing at (25, 20) are red, while (25, 12), off both
    // diagonals, stays clear.
    memo::StampObject stamp;
    stamp.name = "no such stamp";
    stamp.set_rect({10, 10, 40, 30});
    scene.add(stamp);
    const tarn::RasterImage tile = scene.render(kArea);
    EXPECT_EQ(at(tile, 25, 20), (Rgba{255, 0, 0, 255})) << "where the two lines cross";
    EXPECT_EQ(at(tile, 11, 11), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(tile, 39, 11), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(transparent(tile, 25, 12));
}

TEST(StampPainting, PictureKeepsItsAlphaExactlyOrStretched) {
    Scene scene;
    // The half-alpha 4x4 picture is drawn at its own size and keeps alpha near 128. The solid one
    // is stretched to 16x8, so it reaches column 35 but not 36.
    scene.stamps.pictures["half"] = filled(4, 4, {0, 255, 0, 128});
    scene.stamps.pictures["solid"] = filled(4, 4, {0, 0, 255, 255});
    memo::StampObject exact, stretched;
    exact.name = "half";
    exact.set_rect({2, 2, 6, 6});
    stretched.name = "solid";
    stretched.set_rect({20, 20, 36, 28});
    scene.add(exact);
    scene.add(stretched);
    const tarn::RasterImage tile = scene.render(kArea);
    const Rgba half = at(tile, 3, 3);
    EXPECT_EQ(half.g, 255);
    EXPECT_NEAR(half.a, 128, 1);
    EXPECT_EQ(at(tile, 28, 24), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(tile, 35, 27), (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(transparent(tile, 36, 24));
}

TEST(PhotoPainting, StretchedAndOpaqueWhateverItsAlpha) {
    Scene scene;
    memo::PhotoObject photo;
    // The picture is fully transparent blue, yet the painted rect is opaque blue, and the 2x2
    // picture stretches over 10..29.
    photo.picture = memo::Picture::encode_png(filled(2, 2, {0, 0, 255, 0}), false);
    photo.set_rect({10, 10, 30, 30});
    scene.add(photo);
    const tarn::RasterImage tile = scene.render(kArea);
    EXPECT_EQ(at(tile, 10, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(tile, 29, 29), (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(transparent(tile, 30, 20));
}

TEST(PrimitivePainting, ShapesFillAndOutlineInsideTheirRectangle) {
    Scene scene;
    scene.add(primitive(memo::PrimitiveObject::kRectangle, {10, 10, 30, 30}, kGreen, kRed));
    const tarn::RasterImage tile = scene.render(kArea);
    const Rgba border = at(tile, 10, 20), inside = at(tile, 20, 20);
    EXPECT_GT(border.r, 250);
    EXPECT_EQ(border.g, 0);
    EXPECT_EQ(inside.g, 255);
    EXPECT_EQ(inside.a, 254) << "opacity 255 blends 255/256";
    EXPECT_TRUE(transparent(tile, 9, 20));
    EXPECT_TRUE(transparent(tile, 30, 20)) << "right edge exclusive";

    Scene ellipse;
    ellipse.add(primitive(memo::PrimitiveObject::kEllipse, {10, 10, 50, 40}, kGreen, kRed));
    const tarn::RasterImage round = ellipse.render(kArea);
    EXPECT_EQ(at(round, 30, 25).g, 255);
    EXPECT_TRUE(transparent(round, 11, 11));
}

TEST(PrimitivePainting, OpacityBlendsFillAndOutlineTogether) {
    struct Case {
        std::uint8_t opacity;
        int alpha;
    } cases[] = {{0, 0}, {128, 128}, {182, 181}};
    for (const Case& c : cases) {
        Scene scene;
        scene.add(primitive(memo::PrimitiveObject::kRoundRect, {10, 10, 40, 40}, kGreen, kRed, 3, c.opacity));
        const tarn::RasterImage tile = scene.render(kArea);
        EXPECT_NEAR(at(tile, 25, 25).a, c.alpha, 1) << int(c.opacity);
    }
}

TEST(PrimitivePainting, BracesAreOutlinedNeverFilled) {
    for (std::uint32_t shape : {memo::PrimitiveObject::kCloseBrace, memo::PrimitiveObject::kOpenBrace}) {
        Scene scene;
        scene.add(primitive(shape, {0, 0, 42, 42}, kGreen, kRed, 2));
        const tarn::RasterImage tile = scene.render(kArea);
        // No pixel may carry the green fill, yet more than 40 pixels must be painted, so a brace
        // is drawn as a line only.
        int line = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x) {
                const Rgba c = at(tile, x, y);
                EXPECT_EQ(c.g, 0) << "fill colour at " << x << "," << y;
                line += c.a != 0;
            }
        EXPECT_GT(line, 40);
        // The vertical strokes sit a quarter in from the open side.
        const int stem = shape == memo::PrimitiveObject::kCloseBrace ? 1 + 3 * 40 / 4 : 1 + 40 / 4;
        EXPECT_GT(at(tile, stem, 12).a, 0) << shape;
        // The stem column of the other brace stays clear, which tells the two shapes apart.
        EXPECT_TRUE(transparent(tile, shape == memo::PrimitiveObject::kCloseBrace ? 10 : 32, 12)) << shape;
    }
}

TEST(SoftBrush, SizesAndAlphaFollowTheRadius) {
    // The brush is 2r + 1 pixels square: radius 1 gives 3 and radius 3 gives 7. Alpha is full at
    // the centre and zero at the corner.
    const tarn::RasterImage inner = layer::make_soft_brush(1, kRed), outer = layer::make_soft_brush(3, kRed);
    EXPECT_EQ(inner.width(), 3);
    EXPECT_EQ(inner.height(), 3);
    EXPECT_EQ(outer.width(), 7);
    EXPECT_EQ(at(outer, 3, 3), (Rgba{255, 0, 0, 255}));
    // (dx, dy) = (1, 0): c = 2/3, alpha = floor(255 * 4/9) = 113.
    EXPECT_EQ(at(outer, 4, 3).a, 113);
    EXPECT_EQ(at(outer, 0, 0).a, 0);
    // Radius 0 still yields a 3-pixel brush, and a huge radius is clamped to kMaxLineWidth + 2
    // before the 2r + 1 size is taken.
    EXPECT_EQ(layer::make_soft_brush(0, kRed).width(), 3) << "radius 0 would divide by zero";
    EXPECT_EQ(layer::make_soft_brush(1 << 30, kRed).width(), 2 * (layer::kMaxLineWidth + 2) + 1);
}

}  // namespace
