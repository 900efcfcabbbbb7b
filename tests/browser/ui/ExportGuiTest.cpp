// A page with its memos leaving the browser, in this process on the test's display: pages
// come from a local HTTP server, the memo layer's web process extension is loaded, and what
// the commands write is read back from the files.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "UiFixture.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/FileStream.h"
#include "layer/ui/PageCapture.h"
#include "memo/StrokeObject.h"
#include "support/LocalHttpServer.h"

namespace {

using layer::PageCapture;
using testing_support::LocalHttpServer;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

Rgb rgb_at(const tarn::RasterImage& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[2], p[1], p[0]};
}

bool read_png(const std::string& path, tarn::RasterImage& image) {
    try {
        tarn::FileStream in(path, tarn::Read | tarn::Binary);
        tarn::PngCodec codec(image, false);
        return codec.decode(in);
    } catch (...) {
        return false;
    }
}

constexpr int kPageHeight = 3000;
const Rgb kWhite{255, 255, 255};
const Rgb kBlueMarker{0, 0, 255};
const Rgb kRedStroke{255, 0, 0};

class ExportGui : public ui_testing::UiFixture {
protected:
    std::string extension_folder() const override { return PELKO_WEB_EXTENSIONS; }

    void SetUp() override {
        UiFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(server.running());
        // A page taller than the window, white, with a blue marker near its bottom.
        server.put("/tall.html",
                   LocalHttpServer::Response::of(
                       "text/html",
                       "<!DOCTYPE html><html><head><title>tall</title></head>"
                    "<body style=\"margin:0;background:#fff\"><div style=\"height:" +
                        std::to_string(kPageHeight) +
                        "px;position:relative\"><div style=\"position:absolute;left:100px;top:2800px;"
                        "width:100px;height:20px;background:#00f\"></div></div></body></html>"));
    }
    void TearDown() override {
        PageCapture::set_snapshot_limit(PageCapture::kDefaultSnapshotLimit);
        UiFixture::TearDown();
    }

    // Loads the page and waits until the layer knows its full height.
    pelko::BrowserTab& open_page(const std::string& address, int height) {
        pelko::BrowserTab& tab = open_tab();
        EXPECT_TRUE(load(tab, address));
        EXPECT_TRUE(wait_until([&] {
            const layer::FrameDocument* top = tab.tab_layer().documents().top_document();
            return top != nullptr && top->page_height == height;
        })) << "no geometry";
        return tab;
    }

    // A red stroke 10 pixels wide across row `y` from x = 50 to x = 250.
    void add_stroke(const std::string& address, int y) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        stroke->points = {{50, y}, {250, y}};
        stroke->width = 10;
        stroke->color = 0x0000FF;
        store().package_for(address, true)->add_object(std::move(stroke));
    }

    std::optional<PageCapture::Outcome> capture(pelko::BrowserTab& tab, const PageCapture::Request& request) {
        std::optional<PageCapture::Outcome> outcome;
        const layer::FrameDocument* top = tab.tab_layer().documents().top_document();
        if (top == nullptr) return outcome;
        memo::LocalMemoStore& memos = store();
        PageCapture::start(tab.view().native(), *top, renderer(),
                           [&memos](const std::string& url) { return memos.package_for(url, false); }, request,
                           [&outcome](PageCapture::Outcome result) { outcome = result; });
        wait_until([&] { return outcome.has_value(); }, kLoadLimit);
        return outcome;
    }

    LocalHttpServer server;
};

TEST_F(ExportGui, TheWholePageIsWrittenWithTheMemoNearItsBottom) {
    // The whole-page snapshot, and the tiled path that pages beyond cairo's limit take.
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "one snapshot");
        PageCapture::set_snapshot_limit(tiled ? 1000 : PageCapture::kDefaultSnapshotLimit);
        const std::string address = server.base() + "/tall.html";
        pelko::BrowserTab& tab = open_page(address, kPageHeight);
        if (!tiled) add_stroke(address, 2950);

        const std::string path = dir.file(tiled ? "tiled.png" : "page.png");
        ASSERT_EQ(capture(tab, {path, std::nullopt}), PageCapture::Outcome::Written);
        tarn::RasterImage picture;
        ASSERT_TRUE(read_png(path, picture));
        EXPECT_EQ(picture.height(), kPageHeight);
        EXPECT_EQ(picture.width(), tab.tab_layer().documents().top_document()->page_width);
        EXPECT_EQ(rgb_at(picture, 150, 2810), kBlueMarker);  // the page's own pixels
        EXPECT_EQ(rgb_at(picture, 150, 2950), kRedStroke);   // the memo where it belongs
        EXPECT_EQ(rgb_at(picture, 150, 2900), kWhite);
        EXPECT_EQ(rgb_at(picture, 300, 2950), kWhite);
        // The page goes back where the window showed it when the capture began.
        EXPECT_TRUE(wait_until([&] { return tab.tab_layer().documents().top_document()->scroll_offset.y == 0; }));
        window.reset();
    }
}

TEST_F(ExportGui, AnAreaIsCapturedAloneAtItsPageCoordinates) {
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    add_stroke(address, 2950);
    const std::string path = dir.file("area.png");
    ASSERT_EQ(capture(tab, {path, layer::Box{100, 2790, 300, 2960}}), PageCapture::Outcome::Written);
    tarn::RasterImage picture;
    ASSERT_TRUE(read_png(path, picture));
    ASSERT_EQ(picture.width(), 200);
    ASSERT_EQ(picture.height(), 170);
    EXPECT_EQ(rgb_at(picture, 50, 20), kBlueMarker);
    EXPECT_EQ(rgb_at(picture, 50, 160), kRedStroke);
    EXPECT_EQ(rgb_at(picture, 180, 160), kWhite);
}

TEST_F(ExportGui, AFailedCaptureKeepsTheOldFile) {
    const std::string address = server.base() + "/tall.html";
    pelko::BrowserTab& tab = open_page(address, kPageHeight);
    // A name that leaves no room for the temporary file beside it fails even for root.
    const std::string path = dir.file(std::string(250, 'p'));
    testing_support::write_file_bytes(path, "old");
    EXPECT_EQ(capture(tab, {path, std::nullopt}), PageCapture::Outcome::WriteFailed);
    EXPECT_EQ(testing_support::read_file_bytes(path), "old");
}

}  // namespace
