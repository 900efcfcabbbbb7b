/*
 * Checks the scaling rules that RasterImage::scale_from applies: nearest, smooth, quadratic and
 * cubic. Halving a crafted image must give the exact average of each 2 x 2 block under the smooth,
 * quadratic and cubic rules, while growth must replicate pixels under nearest, interpolate with
 * 8-bit weights under smooth, and keep flat areas flat and ramps ordered under quadratic and
 * cubic. Rectangles outside the source and empty images are refused, and the target is then
 * unchanged.
 */
#include <gtest/gtest.h>

#include "foundation/image/RasterImage.h"
#include "foundation/image/Scaler.h"
#include "image/ImageFixtures.h"

namespace tarn {
namespace {

using image_fixtures::bytes_of;
using image_fixtures::filled;
using image_fixtures::gradient;
using image_fixtures::pixel_of;
using Pixel = std::vector<std::uint8_t>;

// Pixels whose horizontal pairs have even sums in every channel, so that averaging across
// and then down equals the plain average of the four.
RasterImage checker_source() {
    RasterImage image(64, 64);
    for (std::int32_t y = 0; y < 64; ++y) {
        for (std::int32_t x = 0; x < 64; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // Every channel's sum over a horizontal pair is even (red at x = 0 and 1 in row 0
            // gives 0 + 40), and no channel exceeds 255: red peaks at 40 + 80 + 62 = 182.
            p[0] = static_cast<std::uint8_t>((x % 2) * 40 + (y % 2) * 80 + (x / 2) * 2);
            p[1] = static_cast<std::uint8_t>(((x + y) % 2) * 100 + 2 * y);
            p[2] = static_cast<std::uint8_t>(x / 2 * 4 + y / 2 * 2);
            p[3] = static_cast<std::uint8_t>(200 + (x % 2) * 20 + (y % 2) * 30);
        }
    }
    return image;
}

TEST(ScalerTest, SmoothAndShrinkingRulesAverageEachTwoByTwoBlock) {
    const RasterImage source = checker_source();
    // All three rules are expected to produce the same box average at exactly half size.
    for (const Scaler* scaler : {&Scaler::smooth(), &Scaler::quadratic(), &Scaler::cubic()}) {
        RasterImage half(32, 32);
        ASSERT_TRUE(half.scale_from(source, 0, 0, 64, 64, *scaler));
        for (std::int32_t y = 0; y < 32; ++y) {
            for (std::int32_t x = 0; x < 32; ++x) {
                Pixel expected(4);
                for (int c = 0; c < 4; ++c) {
                    // The sum of four bytes is divided with truncation, matching the scaler's
                    // integer result for this source.
                    expected[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
                        (source.pixel(2 * x, 2 * y)[c] + source.pixel(2 * x + 1, 2 * y)[c] +
                         source.pixel(2 * x, 2 * y + 1)[c] + source.pixel(2 * x + 1, 2 * y + 1)[c]) /
                        4);
                }
                ASSERT_EQ(pixel_of(half, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(ScalerTest, NearestPicksThePixelAtTheScaledPosition) {
    const RasterImage source = gradient(6, 4);
    RasterImage doubled(12, 8);
    // Doubling under nearest maps target x to source x / 2, and the same for y.
    ASSERT_TRUE(doubled.scale_from(source, 0, 0, 6, 4, Scaler::nearest()));
    for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(pixel_of(doubled, x, y), pixel_of(source, x / 2, y / 2));
    }
    RasterImage part(2, 2);  // a sub-rectangle of the source, reduced by three
    // The 6 x 3 source rectangle shrinks to 2 x 2, by 3 across and by 1.5 down, so target (1, 1)
    // is expected at source x 3 and y 1 + 1.5 with the fraction dropped, giving row 2.
    ASSERT_TRUE(part.scale_from(source, 0, 1, 6, 3, Scaler::nearest()));
    EXPECT_EQ(pixel_of(part, 1, 1), pixel_of(source, 3, 2));
}

TEST(ScalerTest, SmoothGrowthInterpolatesWithEightBitWeights) {
    RasterImage source(2, 1);
    std::memcpy(source.pixel(0, 0), Pixel{0, 100, 255, 255}.data(), 4);
    std::memcpy(source.pixel(1, 0), Pixel{255, 100, 0, 255}.data(), 4);
    RasterImage wide(3, 1);
    // Growing 2 pixels to 3 places the ends on the samples and the middle halfway.
    ASSERT_TRUE(wide.scale_from(source, 0, 0, 2, 1, Scaler::smooth()));
    // Ends: weight 0 gives (a * 255) >> 8; middle: w = 128.
    EXPECT_EQ(pixel_of(wide, 0, 0), (Pixel{0, 99, 254, 254}));
    // The middle weights the two samples 127 and 128: blue (255 * 127) >> 8 = 126 and green (100 *
    // 255) >> 8 = 99.
    EXPECT_EQ(pixel_of(wide, 1, 0), (Pixel{127, 99, 126, 254}));
}

TEST(ScalerTest, QuadraticAndCubicGrowthKeepFlatAreasAndFollowRamps) {
    const RasterImage flat = filled(3, 3, 10, 128, 250, 255);
    RasterImage ramp(4, 1);
    // All four channels of pixel x are set to 60x, giving the ramp 0, 60, 120, 180.
    for (std::int32_t x = 0; x < 4; ++x) std::memset(ramp.pixel(x, 0), x * 60, 4);
    for (const Scaler* scaler : {&Scaler::quadratic(), &Scaler::cubic()}) {
        RasterImage big(9, 7);
        ASSERT_TRUE(big.scale_from(flat, 0, 0, 3, 3, *scaler));
        // A uniform source must come back uniform with no rounding drift.
        EXPECT_EQ(bytes_of(big), bytes_of(filled(9, 7, 10, 128, 250, 255)));

        RasterImage stretched(13, 2);
        ASSERT_TRUE(stretched.scale_from(ramp, 0, 0, 4, 1, *scaler));
        // Each pixel of the stretched ramp must be at least its left neighbour: no overshoot back
        // down.
        for (std::int32_t x = 1; x < 13; ++x)
            EXPECT_GE(stretched.pixel(x, 0)[0], stretched.pixel(x - 1, 0)[0]) << x;
        // The source has one row, so both target rows must match.
        EXPECT_EQ(pixel_of(stretched, 6, 1), pixel_of(stretched, 6, 0));
    }
    // Cubic Hermite passes through the samples; the quadratic B-spline smooths them.
    RasterImage through(13, 2);  // larger both ways, or the smooth rule applies
    ASSERT_TRUE(through.scale_from(ramp, 0, 0, 4, 1, Scaler::cubic()));
    // The values 60 and 180 are exactly source samples 1 and 3.
    EXPECT_EQ(through.pixel(4, 0)[0], 60);
    EXPECT_EQ(through.pixel(12, 0)[0], 180);
}

TEST(ScalerTest, RefusesRectanglesOutsideTheSourceAndEmptyImages) {
    const RasterImage source = gradient(8, 8);
    RasterImage target = filled(4, 4, 1, 2, 3, 4);
    // Each rectangle is bad in one way: negative x, width 9 over 8, 5 + 4 past the edge, zero
    // width, negative height.
    const std::int32_t bad[][4] = {{-1, 0, 4, 4}, {0, 0, 9, 8}, {5, 5, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, -2}};
    for (const auto& r : bad) {
        for (const Scaler* scaler :
             {&Scaler::nearest(), &Scaler::smooth(), &Scaler::quadratic(), &Scaler::cubic()}) {
            EXPECT_FALSE(target.scale_from(source, r[0], r[1], r[2], r[3], *scaler));
        }
    }
    // None of the twenty refusals may write to the target.
    EXPECT_EQ(bytes_of(target), bytes_of(filled(4, 4, 1, 2, 3, 4)));
    RasterImage empty;
    // An empty target and then an empty source are refused.
    EXPECT_FALSE(empty.scale_from(source, 0, 0, 8, 8, Scaler::smooth()));
    EXPECT_FALSE(target.scale_from(RasterImage(), 0, 0, 1, 1, Scaler::smooth()));
}

}  // namespace
}  // namespace tarn
