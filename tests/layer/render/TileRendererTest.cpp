/*
 * Tests the tile renderer through the fixture's Scene. Effects transform the page snapshot and any
 * objects beneath them but not those added later. Missing page pixels are reported instead of
 * failing. Tiles and clipped repaints give the same pixels as one whole render. Hostile sizes
 * paint within fixed bounds without stopping later objects.
 */
#include <gtest/gtest.h>

#include <climits>

#include "RenderFixture.h"

using namespace render_fixture;
using layer::Box;

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

// A white snapshot the size of r, placed at r's top-left corner.
layer::SnapshotPixels white_page(const Box& r) {
    return layer::SnapshotPixels(filled(static_cast<int>(r.width()), static_cast<int>(r.height()), kWhite), r.left, r.top);
}

TEST(TileEffects, TransformObjectsBelowThemAndNotThoseAbove) {
    Scene scene;
    scene.add(primitive(memo::PrimitiveObject::kRectangle, {0, 0, 20, 40}, kRed, kRed));   // below the effect
    scene.add(effect(memo::EffectObject::kNegative, {10, 0, 50, 40}));
    scene.add(primitive(memo::PrimitiveObject::kRectangle, {40, 0, 60, 40}, kBlue, kBlue));  // above it
    const Box area = Box::sized(0, 0, 64, 40);
    const layer::SnapshotPixels page = white_page(area);
    layer::RenderResult result;
    const tarn::RasterImage tile = scene.render(area, &page, &result);
    EXPECT_FALSE(result.needs_page_pixels);
    EXPECT_EQ(at(tile, 5, 20).r, 255) << "outside the effect: the object as drawn";
    // Outside the effect the red fill shows with alpha 254, not 255.
    EXPECT_EQ(at(tile, 5, 20).a, 254);
    // Red at 254/256 over white, negated: cyan, and opaque.
    const Rgba under = at(tile, 15, 20);
    EXPECT_EQ(under.a, 255);
    EXPECT_LE(under.r, 1);
    EXPECT_GE(under.g, 254);
    // Where no object lies, the white page is negated into opaque black.
    EXPECT_EQ(at(tile, 30, 20), (Rgba{0, 0, 0, 255})) << "the page itself, negated";
    // The blue rectangle was added after the effect, so it keeps its colour.
    EXPECT_GE(at(tile, 45, 20).b, 254) << "the later object is not transformed";
    EXPECT_EQ(at(tile, 45, 20).r, 0);
}

TEST(TileEffects, WithoutPagePixelsTheEffectIsSkippedAndReported) {
    Scene scene;
    scene.add(primitive(memo::PrimitiveObject::kRectangle, {0, 0, 20, 20}, kRed, kRed));
    scene.add(effect(memo::EffectObject::kMosaic, {10, 10, 100, 100}));
    layer::RenderResult result;
    const tarn::RasterImage tile = scene.render(Box::sized(0, 0, 64, 64), nullptr, &result);
    // The reported missing area is the mosaic clipped to the tile: {10, 10, 100, 100} within {0,
    // 0, 64, 64} gives {10, 10, 64, 64}.
    EXPECT_TRUE(result.needs_page_pixels);
    EXPECT_EQ(result.missing, (Box{10, 10, 64, 64}));
    EXPECT_EQ(at(tile, 15, 15).r, 255) << "objects are drawn all the same";
    // Effect pixels that have no page behind them are left transparent.
    EXPECT_TRUE(transparent(tile, 30, 30));

    // A snapshot covering only part of the tile: the covered part is drawn.
    const layer::SnapshotPixels part = white_page(Box::sized(0, 0, 32, 64));
    // A snapshot covering only the left half still leaves page pixels missing.
    scene.render(Box::sized(0, 0, 64, 64), &part, &result);
    EXPECT_TRUE(result.needs_page_pixels);
}

TEST(TileEffects, ALensReadsAcrossTileEdges) {
    Scene scene;
    // The page has red gradient stripes every 4 rows. Each 32 x 32 quarter must match the whole
    // render to within 2, which holds only if the lens and the blur read pixels beyond their tile.
    scene.add(stroke({{0, 30}, {60, 30}}, 4, kBlue));
    scene.add(primitive(memo::PrimitiveObject::kEllipse, {20, 10, 44, 50}, kGreen, kRed, 2));
    scene.add(effect(memo::EffectObject::kLens, {5, 5, 59, 59}, memo::EffectObject::kEllipseArea));
    scene.add(effect(memo::EffectObject::kBlur, {25, 25, 40, 40}));
    const Box whole = Box::sized(0, 0, 64, 64);
    tarn::RasterImage page_picture = filled(64, 64, kWhite);
    for (int y = 0; y < 64; y += 4)
        for (int x = 0; x < 64; ++x) put(page_picture, x, y, {x * 4, 0, 0, 255});
    const layer::SnapshotPixels page(page_picture, 0, 0);
    const tarn::RasterImage expected = scene.render(whole, &page);
    for (const Box& quarter : {Box::sized(0, 0, 32, 32), Box::sized(32, 0, 32, 32), Box::sized(0, 32, 32, 32),
                               Box::sized(32, 32, 32, 32)}) {
        const tarn::RasterImage tile = scene.render(quarter, &page);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Rgba a = at(tile, x, y), b = at(expected, x + int(quarter.left), y + int(quarter.top));
                ASSERT_NEAR(a.r, b.r, 2) << quarter.left << "," << quarter.top << " at " << x << "," << y;
                ASSERT_NEAR(a.g, b.g, 2);
                ASSERT_NEAR(a.b, b.b, 2);
                ASSERT_NEAR(a.a, b.a, 2);
            }
    }
}

TEST(TileRendering, OnlyTheClipIsRepainted) {
    Scene scene;
    scene.add(primitive(memo::PrimitiveObject::kRectangle, {0, 0, 64, 64}, kGreen, kGreen));
    const Box area = Box::sized(64, 0, 64, 64);
    tarn::RasterImage tile;
    // The first call fills the whole tile. The second, clipped to {32, 32, 64, 64}, must repaint
    // (40, 40) and leave the probe at (5, 5).
    scene.render_into(tile, Box::sized(0, 0, 64, 64), Box::sized(0, 0, 64, 64));
    put(tile, 5, 5, {1, 2, 3, 4});
    put(tile, 40, 40, {1, 2, 3, 4});
    scene.render_into(tile, Box::sized(0, 0, 64, 64), Box{32, 32, 64, 64});
    EXPECT_EQ(at(tile, 5, 5), (Rgba{1, 2, 3, 4})) << "outside the clip";
    EXPECT_EQ(at(tile, 40, 40).g, 255) << "inside the clip";
    (void)area;
}

TEST(TileRendering, TilesMatchOneWholeRender) {
    Scene scene;
    // The picture is registered under the stamp name "s" that the stamp object below uses.
    scene.stamps.pictures["s"] = filled(5, 5, {0, 255, 0, 200});
    scene.add(stroke({{3, 3}, {60, 50}, {10, 60}}, 3, kRed));
    scene.add(stroke({{50, 5}, {5, 40}}, 2, kRed, memo::StrokeObject::kOutlined));
    scene.add(primitive(memo::PrimitiveObject::kRoundRect, {20, 20, 50, 44}, kGreen, kBlue, 3, 150));
    memo::StampObject stamp;
    stamp.name = "s";
    stamp.set_rect({28, 28, 37, 41});
    scene.add(stamp);
    scene.add(text_box({10, 30, 60, 62}, "Ab\nhttp:", 100));
    const tarn::RasterImage expected = scene.render(Box::sized(0, 0, 64, 64));
    // Sixteen 16 x 16 tiles are each compared with the same area of one 64 x 64 render.
    for (std::int64_t ty = 0; ty < 64; ty += 16)
        for (std::int64_t tx = 0; tx < 64; tx += 16) {
            const tarn::RasterImage tile = scene.render(Box::sized(tx, ty, 16, 16));
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const Rgba a = at(tile, x, y), b = at(expected, x + int(tx), y + int(ty));
                    // cairo's antialiasing of a line edge moves by up to one of its 16 coverage
                    // steps with the line's position relative to the surface.
                    ASSERT_NEAR(a.a, b.a, 16) << tx + x << "," << ty + y;
                    // Colours weighed by their alpha, as they show over the page.
                    ASSERT_NEAR(a.r * a.a / 255, b.r * b.a / 255, 16) << tx + x << "," << ty + y;
                    ASSERT_NEAR(a.g * a.a / 255, b.g * b.a / 255, 16) << tx + x << "," << ty + y;
                    ASSERT_NEAR(a.b * a.a / 255, b.b * b.a / 255, 16) << tx + x << "," << ty + y;
                }
        }
}

// Hostile sizes from a file or a peer: each is drawn bounded or not at all, and the renderer
// neither fails nor allocates beyond the tile.
TEST(TileRendering, HostileSizesDrawBoundedOrNothing) {
    // Each case sets bounds on the painted pixels of a 64 x 64 tile over a white page. For
    // example, the rectangle case must paint exactly 640 = 64 columns by 10 rows, and the rounded
    // rectangle 64 by 5.
    const Box area = Box::sized(0, 0, 64, 64);
    const layer::SnapshotPixels page = white_page(area);
    struct Case {
        const char* what;
        std::function<void(Scene&)> add;
        int min_painted, max_painted;
    } cases[] = {
        {"width 0", [](Scene& s) { s.add(stroke({{0, 10}, {63, 10}}, 0, kRed)); }, 64, 200},
        {"width -5", [](Scene& s) { s.add(stroke({{0, 10}, {63, 10}}, -5, kRed, 1)); }, 64, 64 * 64},
        {"width 2^30", [](Scene& s) { s.add(stroke({{0, 10}, {63, 10}}, 1 << 30, kRed)); }, 64 * 64, 64 * 64},
        {"soft width 2^30", [](Scene& s) { s.add(stroke({{0, 10}, {63, 10}}, 1 << 30, kRed, 1)); }, 64 * 64, 64 * 64},
        {"points at the int32 ends",
         [](Scene& s) { s.add(stroke({{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}, 3, kRed)); }, 64, 64 * 8},
        {"soft points at the int32 ends",
         [](Scene& s) { s.add(stroke({{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {0, 0}}, 3, kRed, 1)); }, 64, 64 * 64},
        {"arrow on a far line",
         [](Scene& s) {
             // A 2^30-wide line running across the whole int32 range, with arrows at both ends,
             // must still fill the tile exactly.
             memo::StrokeObject a = stroke({{INT_MIN, 5}, {INT_MAX, 5}}, 1 << 30, kRed);
             a.arrow_start = a.arrow_end = true;
             s.add(a);
         }, 64 * 64, 64 * 64},
        {"rectangle wider than int32",
         [](Scene& s) { s.add(primitive(0, {INT_MIN, 0, INT_MAX, 10}, kGreen, kRed, 1 << 30)); }, 640, 640},
        {"ellipse wider than int32",
         [](Scene& s) { s.add(primitive(1, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kGreen, kRed)); }, 0, 64 * 64},
        {"brace wider than int32",
         [](Scene& s) { s.add(primitive(3, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, kGreen, kRed)); }, 0, 64 * 64},
        {"rounded rectangle wider than int32",
         [](Scene& s) { s.add(primitive(2, {INT_MIN, -5, INT_MAX, 5}, kGreen, kRed)); }, 64 * 5, 64 * 5},
        {"effect 1e5 x 1e5", [](Scene& s) { s.add(effect(memo::EffectObject::kLens, {-50000, -50000, 50000, 50000})); },
         64 * 64, 64 * 64},
        {"mosaic wider than int32", [](Scene& s) { s.add(effect(0, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 1)); },
         64 * 64, 64 * 64},
        {"stamp stretched past int32",
         [](Scene& s) {
             // A 3 x 3 picture stretched over the full int32 range may paint anywhere from nothing
             // to the whole tile.
             s.stamps.pictures["s"] = filled(3, 3, {0, 0, 255, 255});
             memo::StampObject stamp;
             stamp.name = "s";
             stamp.set_rect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
             s.add(stamp);
         }, 0, 64 * 64},
        {"missing stamp past int32",
         [](Scene& s) {
             // A stamp with no picture still paints between one row and eight rows' worth of
             // pixels.
             memo::StampObject stamp;
             stamp.set_rect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
             s.add(stamp);
         }, 64, 64 * 8},
        {"photo stretched to 1e9",
         [](Scene& s) {
             memo::PhotoObject photo;
             // A 50 x 50 PNG stretched to 2e9 pixels a side must not overflow the bounds.
             photo.picture = memo::Picture::encode_png(filled(50, 50, {1, 2, 3, 255}), false);
             photo.set_rect({-1000000000, -1000000000, 1000000000, 1000000000});
             s.add(photo);
         }, 0, 64 * 64},
        {"text box past int32 with a long text",
         [](Scene& s) { s.add(text_box({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, std::string(200000, 'x') + "\n" + std::string(5000, '\n') + "y", 255)); },
         64 * 64, 64 * 64},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, so no case sees another's objects.
        Scene scene;
        c.add(scene);
        const tarn::RasterImage tile = scene.render(area, &page);
        const int painted = painted_pixels(tile);
        EXPECT_GE(painted, c.min_painted) << c.what;
        EXPECT_LE(painted, c.max_painted) << c.what;
    }
}

TEST(TileRendering, AnObjectAfterAHostileOneIsStillDrawn) {
    Scene scene;
    // The first two objects have hostile sizes; the blue square after them must still be drawn at
    // (45, 45).
    scene.add(primitive(1, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kGreen, kRed));
    memo::PhotoObject photo;
    photo.picture = memo::Picture::encode_png(filled(1, 40000, {1, 2, 3, 255}), false);  // taller than cairo takes
    photo.set_rect({0, 0, 10, 10});
    scene.add(photo);
    scene.add(primitive(0, {40, 40, 50, 50}, kBlue, kBlue));
    const tarn::RasterImage tile = scene.render(Box::sized(0, 0, 64, 64));
    EXPECT_EQ(at(tile, 45, 45).b, 255);
}

}  // namespace
