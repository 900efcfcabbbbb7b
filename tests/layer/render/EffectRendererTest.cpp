/*
 * Tests compute_effect and its helper functions on small generated pictures whose pixel values are
 * known. It covers the mosaic, blur, negative and lens operations, and the shape mask for
 * rectangle, ellipse and rounded areas. It also checks the source and damage boxes the renderer
 * asks for. Several tests render only part of the area and require it to equal the same pixels of
 * a full render. The apply helper always uses a rectangle area over the whole picture, so each
 * test chooses only the source and the destination box.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "layer/render/EffectRenderer.h"

using namespace render_fixture;
using layer::Box;
using layer::EffectArea;

namespace {

// A picture whose pixels all differ: red = x * 10, green = y * 10.
tarn::RasterImage ramp(int width, int height) {
    tarn::RasterImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(image, x, y, {x * 10 % 256, y * 10 % 256, 7, 255});
    return image;
}

// The area and the known source both cover the whole picture, so dest alone decides which pixels
// come back. The result holds only the dest box, which is why the tests offset their reads by
// dest's corner.
tarn::RasterImage apply(std::int32_t operation, const tarn::RasterImage& source, const Box& dest) {
    const Box whole = Box::sized(0, 0, source.width(), source.height());
    tarn::RasterImage out;
    layer::compute_effect(EffectArea{operation, memo::EffectObject::kRectArea, whole}, source, whole, dest, out);
    return out;
}

TEST(Mosaic, BlocksOfEightAreCutAtTheRightAndBottomEdges) {
    const tarn::RasterImage out = apply(memo::EffectObject::kMosaic, ramp(20, 10), Box::sized(0, 0, 20, 10));
    // Columns 0-7 average 0..70, 8-15 average 80..150, 16-19 average 160..190.
    const int expected_red[] = {35, 115, 175};
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(at(out, x, 0).r, expected_red[x / 8]) << x;
        EXPECT_EQ(at(out, x, 0).g, 35) << "rows 0-7";
        // Rows 8 and 9 have green 80 and 90, whose mean is 85.
        EXPECT_EQ(at(out, x, 9).g, 85) << "rows 8-9 form their own cut block";
        EXPECT_EQ(at(out, x, 0).a, 255);
    }
}

TEST(Mosaic, APartOfTheAreaMatchesTheWhole) {
    const tarn::RasterImage source = ramp(30, 30);
    const tarn::RasterImage whole = apply(memo::EffectObject::kMosaic, source, Box::sized(0, 0, 30, 30));
    // The part starts at column 5 and row 11, neither a multiple of eight. It can only match the
    // whole if blocks are aligned to the effect area rather than to the part.
    const Box part{5, 11, 23, 29};
    const tarn::RasterImage piece = apply(memo::EffectObject::kMosaic, source, part);
    for (int y = 11; y < 29; ++y)
        for (int x = 5; x < 23; ++x) EXPECT_EQ(at(piece, x - 5, y - 11), at(whole, x, y)) << x << "," << y;
}

TEST(Blur, WeighsTheNeighbourhoodAndKeepsTheBorder) {
    tarn::RasterImage source = filled(5, 5, {0, 0, 0, 255});
    put(source, 2, 2, {240, 240, 240, 255});
    put(source, 0, 0, {99, 99, 99, 255});
    const tarn::RasterImage out = apply(memo::EffectObject::kBlur, source, Box::sized(0, 0, 5, 5));
    // With black everywhere else, each value is 240 times one weight: 240 * 12 / 24 = 120 at the
    // centre and 240 * 2 / 24 = 20 one step away. Pixel (1, 1) is diagonal to both the centre and
    // the corner (0, 0), so it receives 1/24 of each.
    EXPECT_EQ(at(out, 2, 2).r, 120) << "12/24";
    EXPECT_EQ(at(out, 1, 2).r, 20) << "2/24";
    EXPECT_EQ(at(out, 1, 1).r, (240 + 99) / 24) << "1/24 of the centre and of the corner";
    EXPECT_EQ(at(out, 0, 0).r, 99) << "border pixels keep their values";
    EXPECT_EQ(at(out, 2, 2).a, 255);
}

TEST(Negative, InvertsColourAndKeepsAlpha) {
    const tarn::RasterImage out = apply(memo::EffectObject::kNegative, filled(3, 3, {10, 20, 30, 200}), Box::sized(0, 0, 3, 3));
    // Each colour channel becomes 255 minus itself: 245, 235, 225.
    EXPECT_EQ(at(out, 1, 1), (Rgba{245, 235, 225, 200}));
}

TEST(Lens, MagnifiesTheCentreAndKeepsTheCorners) {
    const tarn::RasterImage source = ramp(41, 41);
    const tarn::RasterImage out = apply(memo::EffectObject::kLens, source, Box::sized(0, 0, 41, 41));
    EXPECT_EQ(at(out, 20, 20), at(source, 20, 20));
    EXPECT_EQ(at(out, 18, 20), at(source, 20, 20)) << "the centre is magnified";
    EXPECT_EQ(at(out, 0, 0), at(source, 0, 0));
    EXPECT_EQ(at(out, 40, 40), at(source, 40, 40));
}

TEST(Lens, OnePixelIsUnchanged) {
    const tarn::RasterImage source = filled(1, 1, {1, 2, 3, 255});
    EXPECT_EQ(at(apply(memo::EffectObject::kLens, source, Box::sized(0, 0, 1, 1)), 0, 0), (Rgba{1, 2, 3, 255}));
}

TEST(Lens, APartIsComputedWithoutTheWholeTable) {
    const tarn::RasterImage source = ramp(60, 40);
    const tarn::RasterImage whole = apply(memo::EffectObject::kLens, source, Box::sized(0, 0, 60, 40));
    // The piece lies at the right edge, away from the centre, and still has to match the full
    // render pixel for pixel.
    const tarn::RasterImage piece = apply(memo::EffectObject::kLens, source, Box{40, 3, 60, 21});
    for (int y = 3; y < 21; ++y)
        for (int x = 40; x < 60; ++x) EXPECT_EQ(at(piece, x - 40, y - 3), at(whole, x, y));
}

// What effect_source_area answers is all a part needs: computed from only that area, the
// part comes out as from the whole picture.
TEST(EffectAreas, ThePartsSourceAreaIsEnough) {
    for (const Box rect : {Box{0, 0, 60, 40}, Box{0, 0, 40, 90}, Box{0, 0, 97, 97}}) {
        const tarn::RasterImage source = ramp(static_cast<int>(rect.width()), static_cast<int>(rect.height()));
        for (std::int32_t op = 0; op <= 3; ++op) {
            const EffectArea e{op, memo::EffectObject::kRectArea, rect};
            // The dest boxes cover the top-left corner, the middle, the bottom-right corner and a
            // strip along the bottom edge. Together they cross cut mosaic blocks, the blur border
            // and the lens edges, and 97x97 leaves cut blocks on both sides.
            for (const Box dest : {Box{0, 0, 9, 9}, Box{30, 20, 41, 33}, Box{rect.right - 7, rect.bottom - 5, rect.right, rect.bottom},
                                   Box{1, rect.bottom - 20, 20, rect.bottom}}) {
                tarn::RasterImage whole_result, part_result;
                layer::compute_effect(e, source, rect, dest, whole_result);
                const Box needed = layer::effect_source_area(e, dest);
                // The part picture is cut to exactly the reported source box and passed with that
                // box as its position. Any pixel the effect reads outside it shows up as a
                // mismatch below.
                tarn::RasterImage part(static_cast<int>(needed.width()), static_cast<int>(needed.height()));
                part.copy_rect(0, 0, part.width(), part.height(), source, static_cast<int>(needed.left),
                               static_cast<int>(needed.top));
                layer::compute_effect(e, part, needed, dest, part_result);
                for (int y = 0; y < whole_result.height(); ++y)
                    for (int x = 0; x < whole_result.width(); ++x)
                        ASSERT_EQ(at(part_result, x, y), at(whole_result, x, y))
                            << "operation " << op << " rect " << rect.width() << "x" << rect.height() << " at "
                            << dest.left + x << "," << dest.top + y;
            }
        }
    }
}

TEST(EffectShape, MaskOfRectangleEllipseAndRoundedCorners) {
    // r spans x 10..50 and y 10..30 with its centre at (30, 20). The ellipse contains its centre
    // and the left-edge midpoint (10, 20) but not (11, 11). The rounded area drops the exact
    // corners (10, 10) and (49, 29) yet keeps (12, 12) and the top edge at (15, 10).
    const Box r = Box::sized(10, 10, 40, 20);
    struct Case {
        std::int32_t shape;
        std::int64_t x, y;
        bool inside;
    } cases[] = {
        {memo::EffectObject::kRectArea, 10, 10, true},     {memo::EffectObject::kRectArea, 50, 10, false},
        {memo::EffectObject::kEllipseArea, 30, 20, true},  {memo::EffectObject::kEllipseArea, 11, 11, false},
        {memo::EffectObject::kEllipseArea, 10, 20, true},  {memo::EffectObject::kRoundedArea, 10, 10, false},
        {memo::EffectObject::kRoundedArea, 12, 12, true},  {memo::EffectObject::kRoundedArea, 15, 10, true},
        {memo::EffectObject::kRoundedArea, 49, 29, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer::inside_effect_shape(EffectArea{0, c.shape, r}, c.x, c.y), c.inside) << c.shape << " " << c.x << "," << c.y;
    EXPECT_FALSE((EffectArea{7, 0, r}.paints())) << "unknown operation";
    EXPECT_FALSE((EffectArea{0, 9, r}.paints())) << "unknown shape";
}

TEST(EffectAreas, SourcesAndDamageStayNearTheirPixelsExceptForTheLens) {
    const Box r{0, 0, 100, 100};
    const Box dest{20, 20, 21, 21};
    // For the single pixel (20, 20): mosaic needs its whole block 16..24, blur a one-pixel ring,
    // and negative only the pixel itself. The lens source merely stays inside r, and a one-pixel
    // change damages all of r. A dest outside r damages nothing.
    EXPECT_EQ(layer::effect_source_area({memo::EffectObject::kMosaic, 0, r}, dest), (Box{16, 16, 24, 24}));
    EXPECT_EQ(layer::effect_source_area({memo::EffectObject::kBlur, 0, r}, dest), (Box{19, 19, 22, 22}));
    EXPECT_EQ(layer::effect_source_area({memo::EffectObject::kNegative, 0, r}, dest), dest);
    EXPECT_TRUE(r.contains(layer::effect_source_area({memo::EffectObject::kLens, 0, r}, dest)));
    EXPECT_EQ(layer::effect_damage_area({memo::EffectObject::kLens, 0, r}, dest), r);
    EXPECT_EQ(layer::effect_damage_area({memo::EffectObject::kBlur, 0, r}, Box{500, 0, 600, 10}), Box{});
}

}  // namespace
