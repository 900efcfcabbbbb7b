/*
 * Tests the tile cache, which turns notices of changed or removed objects and damaged areas into
 * dirty tiles. update then repaints those in the viewport and returns TileUpdates: an image for
 * each painted tile and a null image for each tile the page should drop. The fixture routes every
 * added object through object_changed and sorts the keys of each update. The tests cover partial
 * repaints, the memory budget with least-recently-used release, effects that need page pixels,
 * reset, and paint order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderFixture.h"
#include "layer/render/TileCache.h"

using namespace render_fixture;
using layer::Box;
using layer::TileCache;
using layer::TileKey;

namespace {

// Tile coordinates from one update, split into those sent with an image and those sent without
// one.
struct Sent {
    std::vector<std::pair<std::int64_t, std::int64_t>> images, drops;
};

class TileCacheTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kTile = 64;

    // 64-pixel tiles and a 1 GiB budget, so these tests never release a tile for memory.
    TileCacheTest() : cache_(renderer_, layer::TileCacheOptions{kTile, std::size_t{1} << 30, 0}) {
        package_.address = "http://example.test/";
    }

    memo::MemoObject& add(std::unique_ptr<memo::MemoObject> object) {
        memo::MemoObject* added = package_.add_object(std::move(object));
        // An object the cache is not told about never dirties any tile.
        cache_.object_changed(package_, *added);
        return *added;
    }

    Sent update(const Box& viewport, const layer::PagePixels* page = nullptr) {
        const memo::MemoPackage* list[] = {&package_};
        Sent sent;
        for (const layer::TileUpdate& u : cache_.update(viewport, layer::PackageList(list), page)) {
            // Each update's page rectangle must be the rectangle of its tile key.
            EXPECT_EQ(u.page_rect, cache_.tile_rect(u.key));
            (u.image ? sent.images : sent.drops).emplace_back(u.key.tx, u.key.ty);
        }
        std::sort(sent.images.begin(), sent.images.end());
        std::sort(sent.drops.begin(), sent.drops.end());
        return sent;
    }

    using Keys = std::vector<std::pair<std::int64_t, std::int64_t>>;

    memo::MemoPackage package_;
    // renderer_ is declared before cache_ because members are built in declaration order and
    // cache_ takes renderer_ in its constructor.
    layer::TileRenderer renderer_{nullptr};
    TileCache cache_;
};

std::unique_ptr<memo::MemoObject> line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return std::make_unique<memo::StrokeObject>(stroke({{x0, y0}, {x1, y1}}, 1, kRed));
}

TEST_F(TileCacheTest, SendsOnlyTilesWithMemosThenOnlyDamagedOnes) {
    // x from 10 to 20 lies in tile column 0 and x 150 in column 2, since 150 / 64 = 2.
    add(line(10, 10, 20, 10));                          // tile (0, 0)
    memo::MemoObject& second = add(line(150, 10, 160, 10));  // tile (2, 0)
    const Box view = Box::sized(0, 0, 256, 128);
    EXPECT_EQ(update(view).images, (Keys{{0, 0}, {2, 0}}));
    // A second update with nothing changed sends no images.
    EXPECT_TRUE(update(view).images.empty()) << "nothing changed";

    // A move that stays inside tile (2, 0) repaints only that tile.
    second.MoveBy(0, 5);
    cache_.object_changed(package_, second);
    EXPECT_EQ(update(view).images, (Keys{{2, 0}}));

    // The line moves from y 15 to y 95, and 95 / 64 = 1, so it now lies in tile (2, 1); the
    // emptied tile (2, 0) is dropped.
    second.MoveBy(0, 80);  // into tile (2, 1): tile (2, 0) is empty now
    cache_.object_changed(package_, second);
    const Sent moved = update(view);
    EXPECT_EQ(moved.images, (Keys{{2, 1}}));
    EXPECT_EQ(moved.drops, (Keys{{2, 0}}));

    // The cache is told while second is still in the package, because second.id() is read from it.
    cache_.object_removed(package_.address, second.id());
    package_.remove_object(&second);
    EXPECT_EQ(update(view).drops, (Keys{{2, 1}}));
    // Only tile (0, 0) is left cached.
    EXPECT_EQ(cache_.tile_count(), 1u);
}

TEST_F(TileCacheTest, RepaintsOnlyTheDamagedPartOfATile) {
    add(line(5, 5, 60, 5));
    add(line(5, 50, 60, 50));
    const Box view = Box::sized(0, 0, 64, 64);
    update(view);
    // A probe: a mark in the cached picture far from the damage must survive the repaint.
    auto* cached = const_cast<tarn::RasterImage*>(cache_.tile(TileKey{0, 0}));
    ASSERT_NE(cached, nullptr);
    put(*cached, 30, 5, {1, 2, 3, 4});
    // Damage to rows 40 to 64 resends the tile but repaints only that band: the probe survives and
    // the line at y 50 is drawn red.
    cache_.damage(Box{0, 40, 64, 64});
    EXPECT_EQ(update(view).images, (Keys{{0, 0}}));
    EXPECT_EQ(at(*cached, 30, 5), (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(at(*cached, 30, 50).r, 255);
    // This damage covers row 5, so the probe is painted over with the line.
    cache_.damage(Box{0, 0, 64, 10});
    update(view);
    EXPECT_EQ(at(*cached, 30, 5).r, 255);
}

TEST_F(TileCacheTest, KeepsItsMemoryBoundByReleasingTilesAwayFromTheView) {
    // The budget is three 64 x 64 RGBA tiles, 3 * 64 * 64 * 4 = 49152 bytes.
    TileCache small(renderer_, layer::TileCacheOptions{kTile, 3 * kTile * kTile * 4, 0});
    for (int y = 0; y < 20; ++y) {
        memo::MemoObject* added = package_.add_object(line(10, y * kTile + 10, 20, y * kTile + 10));
        small.object_changed(package_, *added);
    }
    const memo::MemoPackage* list[] = {&package_};
    std::size_t most = 0;
    std::vector<std::int64_t> dropped;
    // The viewport walks down one tile per step over 20 tiles that each hold a line. Memory never
    // exceeds three tiles, 20 painted minus 3 kept gives 17 drops, and the oldest tile, row 0,
    // goes first.
    for (int y = 0; y < 20; ++y) {
        for (const layer::TileUpdate& u : small.update(Box::sized(0, y * kTile, kTile, kTile), layer::PackageList(list), nullptr))
            if (u.image == nullptr) dropped.push_back(u.key.ty);
        most = std::max(most, small.memory_bytes());
    }
    EXPECT_LE(most, std::size_t{3} * kTile * kTile * 4);
    EXPECT_EQ(dropped.size(), 17u) << "the page is told to drop what was released";
    EXPECT_EQ(dropped.front(), 0) << "least recently used first";

    // Back at the top: the released tile is painted and sent again.
    const auto again = small.update(Box::sized(0, 0, kTile, kTile), layer::PackageList(list), nullptr);
    ASSERT_FALSE(again.empty());
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), [](const layer::TileUpdate& u) { return u.image && u.key.ty == 0; }));
}

TEST_F(TileCacheTest, EffectsWaitForPagePixelsAndFollowChangesUnderThem) {
    add(std::make_unique<memo::EffectObject>(effect(memo::EffectObject::kLens, {0, 0, 128, 64})));
    const Box view = Box::sized(0, 0, 128, 64);
    // The 128-wide lens spans two tiles. Without page pixels both tiles are still sent, and the
    // whole lens area is reported as missing.
    EXPECT_EQ(update(view).images, (Keys{{0, 0}, {1, 0}}));
    EXPECT_TRUE(cache_.needs_page_pixels());
    EXPECT_EQ(cache_.missing_page_pixels(), (Box{0, 0, 128, 64}));

    const layer::SnapshotPixels page(filled(128, 64, {255, 255, 255, 255}), 0, 0);
    // Passing page pixels alone repaints nothing; only page_pixels_changed dirties tiles. A 10 x
    // 10 change in the corner dirties both tiles because the lens reads all of its area.
    EXPECT_TRUE(update(view, &page).images.empty()) << "nothing is repainted before it is told";
    cache_.page_pixels_changed(Box{0, 0, 10, 10});
    EXPECT_EQ(update(view, &page).images, (Keys{{0, 0}, {1, 0}})) << "a lens reads all of its area";
    EXPECT_FALSE(cache_.needs_page_pixels());
    // Over a white page the lens shows white, even at (10, 10) of the second tile.
    EXPECT_EQ(at(*cache_.tile(TileKey{1, 0}), 10, 10), (Rgba{255, 255, 255, 255}));

    // A stroke drawn under the lens changes both tiles of the lens.
    add(line(5, 5, 6, 5));
    EXPECT_EQ(update(view, &page).images, (Keys{{0, 0}, {1, 0}}));
}

TEST_F(TileCacheTest, LensIsRedoneAfterAResizeThatKeepsItsArea) {
    // The page has a gradient, so the lens output depends on each pixel's position.
    const layer::SnapshotPixels page = [] {
        tarn::RasterImage picture(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) put(picture, x, y, {x * 4, y * 4, 0, 255});
        return layer::SnapshotPixels(std::move(picture), 0, 0);
    }();
    auto& lens = static_cast<memo::EffectObject&>(add(std::make_unique<memo::EffectObject>(effect(1, {0, 0, 40, 20}))));
    const Box view = Box::sized(0, 0, 64, 64);
    update(view, &page);
    // 40 x 20 becomes 20 x 40, still 800 pixels, so the cached tile must match a fresh render of
    // the new shape.
    lens.ResizeBy(-20, 20);  // 20 x 40: the same number of pixels
    cache_.object_changed(package_, lens);
    update(view, &page);

    Scene fresh;
    fresh.add(effect(1, {0, 0, 20, 40}));
    const tarn::RasterImage expected = fresh.render(view, &page);
    const tarn::RasterImage& cached = *cache_.tile(TileKey{0, 0});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(at(cached, x, y), at(expected, x, y)) << x << "," << y;
}

TEST_F(TileCacheTest, ResetRepaintsEverythingFromTheNewPackages) {
    add(line(10, 10, 20, 10));
    const Box view = Box::sized(0, 0, 128, 64);
    update(view);
    memo::MemoPackage replaced;
    replaced.address = package_.address;
    replaced.add_object(line(100, 10, 110, 10));
    // After reset, the next update paints tile (1, 0), since 100 / 64 = 1, and drops (0, 0), which
    // held only the old package's line.
    cache_.reset(layer::PackageList(std::vector<const memo::MemoPackage*>{&replaced}));
    const memo::MemoPackage* list[] = {&replaced};
    Keys images, drops;
    for (const layer::TileUpdate& u : cache_.update(view, layer::PackageList(list), nullptr))
        (u.image ? images : drops).emplace_back(u.key.tx, u.key.ty);
    EXPECT_EQ(images, (Keys{{1, 0}}));
    EXPECT_EQ(drops, (Keys{{0, 0}}));
}

TEST_F(TileCacheTest, ObjectsArePaintedInPackageOrderWhateverTheOrderOfNotices) {
    memo::MemoObject& below = add(std::make_unique<memo::PrimitiveObject>(primitive(0, {0, 0, 30, 30}, kRed, kRed)));
    add(std::make_unique<memo::PrimitiveObject>(primitive(0, {10, 10, 40, 40}, kBlue, kBlue)));
    below.MoveBy(1, 1);
    // below was added first, so the blue square must stay on top at (20, 20) even though below was
    // noticed last.
    cache_.object_changed(package_, below);  // noticed last, still below
    update(Box::sized(0, 0, 64, 64));
    const Rgba top = at(*cache_.tile(TileKey{0, 0}), 20, 20);
    EXPECT_GE(top.b, 254);
    EXPECT_LE(top.r, 2);
}

}  // namespace
