#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layer/export/PageComposer.h"
#include "layer/render/RenderFixture.h"
#include "layer/render/TileRenderer.h"

using layer::Box;
using layer::DocumentPlacement;
using layer::FrameDocument;
using namespace render_fixture;

namespace {

FrameDocument document(std::string url, memo::Rect frame, memo::Point scroll,
                       std::vector<FrameDocument> frames = {}) {
    FrameDocument d;
    d.url = std::move(url);
    d.frame_rect = frame;
    d.frame_box = frame;
    d.scroll_offset = scroll;
    d.frames = std::move(frames);
    return d;
}

struct Pages {
    std::map<std::string, std::unique_ptr<memo::MemoPackage>> packages;

    memo::MemoPackage& page(const std::string& url) {
        auto& package = packages[url];
        if (!package) {
            package = std::make_unique<memo::MemoPackage>();
            package->address = url;
        }
        return *package;
    }
    layer::PackageLookup lookup() {
        return [this](const std::string& url) -> const memo::MemoPackage* {
            auto it = packages.find(url);
            return it == packages.end() ? nullptr : it->second.get();
        };
    }
};

void add_stroke(memo::MemoPackage& package, std::vector<memo::Point> points, memo::Color color) {
    package.add_object(std::make_unique<memo::StrokeObject>(stroke(std::move(points), 6, color)));
}

const Rgba kWhite{255, 255, 255, 255};
const Rgba kRedPixel{255, 0, 0, 255};
const Rgba kBluePixel{0, 0, 255, 255};

}  // namespace

TEST(PageComposer, PlacesFramesDepthFirstInTopPageCoordinates) {
    // The top document is scrolled down 1000 pixels; frame a (scrolled 20) holds frame b, and
    // a frame without an address still passes its own frames on.
    const FrameDocument top =
        document("t", {0, 0, 800, 600}, {0, 1000},
                 {document("a", {100, 50, 400, 250}, {0, 20}, {document("b", {120, 60, 500, 100}, {0, 0})}),
                  document("", {500, 0, 800, 300}, {0, 0}, {document("c", {520, 10, 600, 90}, {5, 5})})});
    const std::vector<DocumentPlacement> places = layer::place_documents(top, 800, 5000);
    ASSERT_EQ(places.size(), 4u);
    const struct {
        std::string url;
        std::int64_t dx, dy;
        Box clip;
    } expected[] = {
        {"t", 0, 0, {0, 0, 800, 5000}},
        {"a", 100, 1030, {100, 1050, 400, 1250}},
        {"b", 120, 1060, {120, 1060, 400, 1100}},  // cut to what frame a shows of it
        {"c", 515, 1005, {520, 1010, 600, 1090}},
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].url, expected[i].url);
        EXPECT_EQ(places[i].offset_x, expected[i].dx) << expected[i].url;
        EXPECT_EQ(places[i].offset_y, expected[i].dy) << expected[i].url;
        EXPECT_EQ(places[i].clip, expected[i].clip) << expected[i].url;
    }
}

TEST(PageComposer, PaintsEachDocumentsMemosWhereTheyLieAndOnlyInsideItsFrame) {
    Pages pages;
    // Top document: a red line across rows 345..355 of the page.
    add_stroke(pages.page("t"), {{20, 350}, {180, 350}}, kRed);
    // A frame at (100, 300) of the page showing its own (0, 0) there: its blue line starts
    // left of the frame, where it must not show.
    add_stroke(pages.page("f"), {{-50, 80}, {50, 80}}, kBlue);
    const std::vector<DocumentPlacement> places = {{"t", 0, 0, {0, 0, 200, 1000}},
                                                   {"f", 100, 300, {100, 300, 200, 400}},
                                                   {"missing", 0, 0, {0, 0, 200, 1000}}};
    layer::TileRenderer renderer(nullptr);

    // The same page rows as one band and as two bands split through the red line.
    tarn::RasterImage whole = filled(200, 100, kWhite);
    layer::PageComposer(renderer, pages.lookup(), places).compose(whole, Box::sized(0, 300, 200, 100));
    tarn::RasterImage upper = filled(200, 50, kWhite);
    tarn::RasterImage lower = filled(200, 50, kWhite);
    layer::PageComposer composer(renderer, pages.lookup(), places);
    composer.compose(upper, Box::sized(0, 300, 200, 50));
    composer.compose(lower, Box::sized(0, 350, 200, 50));

    EXPECT_EQ(at(whole, 100, 50), kRedPixel);
    EXPECT_EQ(at(whole, 100, 10), kWhite);
    EXPECT_EQ(at(whole, 10, 50), kWhite);       // before the line starts
    EXPECT_EQ(at(whole, 130, 80), kBluePixel);  // the frame's line inside the frame
    EXPECT_EQ(at(whole, 80, 80), kWhite);       // and outside it
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; x += 7) {
            ASSERT_EQ(at(upper, x, y), at(whole, x, y)) << x << "," << y;
            ASSERT_EQ(at(lower, x, y), at(whole, x, y + 50)) << x << "," << y + 50;
        }
}

TEST(PageComposer, ABandOfAnotherSizeThanItsRectangleIsLeftAlone) {
    Pages pages;
    add_stroke(pages.page("t"), {{0, 5}, {50, 5}}, kRed);
    layer::TileRenderer renderer(nullptr);
    tarn::RasterImage band = filled(50, 10, kWhite);
    layer::PageComposer(renderer, pages.lookup(), {{"t", 0, 0, {0, 0, 50, 50}}})
        .compose(band, Box::sized(0, 0, 50, 20));
    EXPECT_EQ(at(band, 25, 5), kWhite);
}
