/*
 * Tests make_thumbnail, which scales a view down to a fixed 32 x 32 picture, and ThumbnailClock,
 * which decides on each paint whether a thumbnail should be captured. The clock remembers the time
 * of the last paint, and page_loaded resets it to kLoadedTime.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "layer/render/Thumbnail.h"
#include "layer/render/ThumbnailClock.h"

using namespace render_fixture;

namespace {

TEST(Thumbnail, ShrinksTheViewTo32By32) {
    // The left half is red and the right half blue, so after scaling columns 2 and 29 fall well
    // inside each colour.
    tarn::RasterImage view = filled(200, 100, {0, 0, 255, 255});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) put(view, x, y, {255, 0, 0, 255});
    const tarn::RasterImage thumbnail = layer::make_thumbnail(view);
    ASSERT_EQ(thumbnail.width(), 32);
    ASSERT_EQ(thumbnail.height(), 32);
    EXPECT_EQ(at(thumbnail, 2, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(thumbnail, 29, 16), (Rgba{0, 0, 255, 255}));
    // An empty view gives an empty thumbnail, while a 1 x 1 view still gives 32 x 32.
    EXPECT_TRUE(layer::make_thumbnail(tarn::RasterImage()).empty());
    EXPECT_EQ(layer::make_thumbnail(filled(1, 1, {9, 9, 9, 255})).width(), 32) << "too small to halve";
}

TEST(ThumbnailClock, CapturesWhenMissingOrTenSecondsAfterThePreviousPaint) {
    layer::ThumbnailClock clock;
    const memo::Time t = 1700000000;
    // t + 14 is only 9 seconds after the paint at t + 5, so it does not capture. t + 24 is 10
    // seconds after t + 14 and does. A true third argument captures at once, and a false second
    // argument never captures but still records the time.
    EXPECT_TRUE(clock.paint(t, true, false)) << "a page load set the previous paint to 2000";
    EXPECT_FALSE(clock.paint(t + 5, true, false));
    EXPECT_FALSE(clock.paint(t + 14, true, false)) << "every paint counts as the previous one";
    EXPECT_TRUE(clock.paint(t + 24, true, false));
    EXPECT_TRUE(clock.paint(t + 25, true, true)) << "no thumbnail yet";
    EXPECT_FALSE(clock.paint(t + 99, false, true)) << "no package";
    EXPECT_EQ(clock.last_paint(), t + 99);
    // After page_loaded the next paint captures whatever its time.
    clock.page_loaded();
    EXPECT_EQ(clock.last_paint(), layer::ThumbnailClock::kLoadedTime);
    EXPECT_TRUE(clock.paint(t + 100, true, false));
}

}  // namespace
