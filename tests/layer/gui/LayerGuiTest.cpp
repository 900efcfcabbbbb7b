// The annotation layer in the real program on the test's display and session bus (CI runs
// the tests under xvfb-run and dbus-run-session): memos stored for local pages are painted on
// their page and stay there while it scrolls, frames clip their memos, and the mode action
// decides who gets the mouse. Everything is observed on the screen or over the bus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PelkoProcess.h"
#include "ScreenShot.h"
#include "browser/app/InstanceName.h"
#include "memo/LocalMemoStore.h"
#include "memo/PrimitiveObject.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using gui_testing::box_of;
using gui_testing::Colour;
using gui_testing::PelkoProcess;
using gui_testing::ScreenBox;

namespace {

constexpr auto kStartLimit = 90s;  // a cold engine start on a loaded machine
constexpr auto kChangeLimit = 20s;
constexpr auto kPoll = 100ms;

const Colour kMarker{0, 0, 255};      // the page's own marker
const Colour kMemo{0, 200, 0};        // the memo drawn over it
const Colour kClicked{255, 0, 255};   // the page saw one click
const Colour kClickedTwice{255, 255, 0};

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

class LayerGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui_testing::display_available()) GTEST_SKIP() << "no display";
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
        std::filesystem::create_directories(data_dir() + "/memo");
    }
    void TearDown() override {
        if (pelko_) {
            pelko_->terminate();
            EXPECT_EQ(pelko_->wait_for_exit(30s), 0) << pelko_->log();
        }
    }

    std::string data_dir() const { return dir.path() + "/data"; }
    std::string address_of(const std::string& name) const { return "file://" + dir.file(name); }

    void write_page(const std::string& name, const std::string& body, const std::string& extra_style = "") {
        testing_support::write_file_bytes(
            dir.file(name), "<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}" + extra_style +
                                "</style></head><body>" + body + "</body></html>");
    }

    // Stores a package for the page holding one opaque green rectangle at that page rectangle.
    void store_memo(const std::string& address, const memo::Rect& rect) {
        testing_support::NullStoreHost host;
        memo::LocalMemoStore store(data_dir() + "/memo", host);
        memo::MemoPackage* package = store.package_for(address, true);
        ASSERT_NE(package, nullptr);
        auto shape = std::make_unique<memo::PrimitiveObject>();
        shape->set_rect(rect);
        shape->line_color = 0x00C800;
        shape->fill_color = 0x00C800;
        shape->opacity = 255;
        package->add_object(std::move(shape));
        store.save_all();
    }

    void start(const std::string& page) {
        pelko_ = std::make_unique<PelkoProcess>(PELKO_BINARY, std::vector<std::string>{dir.file(page)}, data_dir(),
                                                dir.file("pelko.log"), dir.path());
        ASSERT_TRUE(pelko_->started());
    }

    tarn::RasterImage screen() { return gui_testing::capture_screen(dir.file("screen.png")); }

    // Takes screenshots until `ready` holds for one; the last one is kept in `shot`.
    bool wait_for_screen(const std::function<bool(const tarn::RasterImage&)>& ready, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            shot = screen();
            if (!shot.empty() && ready(shot)) return true;
            std::this_thread::sleep_for(kPoll);
        }
        return false;
    }

    std::optional<ScreenBox> wait_for_colour(const Colour& colour, std::chrono::seconds limit) {
        std::optional<ScreenBox> box;
        wait_for_screen([&](const tarn::RasterImage& image) { return (box = box_of(image, colour)).has_value(); },
                        limit);
        return box;
    }

    // Waits for a screen that shows both the page's blue marker and the green memo (and
    // satisfies `also`, when given); their boxes are left in `marker` and `memo`.
    bool wait_for_marker_and_memo(std::optional<ScreenBox>& marker, std::optional<ScreenBox>& memo,
                                  std::chrono::seconds limit, const std::function<bool()>& also = {}) {
        return wait_for_screen(
            [&](const tarn::RasterImage& image) {
                marker = box_of(image, kMarker);
                memo = box_of(image, kMemo);
                return marker && memo && (!also || also());
            },
            limit);
    }

    std::string application_id() const { return pelko::instance_name(data_dir(), true); }
    std::string object_path() const {
        std::string path = "/" + application_id();
        for (char& c : path) c = c == '.' ? '/' : c;
        return path;
    }
    // The state of the mode action as the session bus tells it, e.g. "'browse'".
    std::string mode_state() const {
        return run("gdbus call --session --dest " + application_id() + " --object-path " + object_path() +
                   " --method org.gtk.Actions.Describe mode");
    }
    bool wait_for_mode(const std::string& mode) {
        const auto end = std::chrono::steady_clock::now() + kChangeLimit;
        while (std::chrono::steady_clock::now() < end) {
            if (mode_state().find("'" + mode + "'") != std::string::npos) return true;
            std::this_thread::sleep_for(kPoll);
        }
        return false;
    }
    void switch_mode(const std::string& mode) {
        EXPECT_EQ(std::system(("gapplication action " + application_id() + " mode \"'" + mode + "'\"").c_str()), 0);
        EXPECT_TRUE(wait_for_mode(mode)) << mode_state();
    }

    static void click_at(std::int32_t x, std::int32_t y) {
        const std::string command =
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    static void wheel_down_at(std::int32_t x, std::int32_t y, int steps) {
        const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                    " click --repeat " + std::to_string(steps) + " --delay 30 5";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    testing_support::TempDir dir;
    std::unique_ptr<PelkoProcess> pelko_;
    tarn::RasterImage shot;
};

// A tall page with a marker at page (100, 300); its memo is a square at page (200, 300).
TEST_F(LayerGui, AMemoIsPaintedAtItsPagePlaceAndStaysOnItWhileThePageScrolls) {
    write_page("tall.html", "<div style=\"position:absolute;left:100px;top:300px;width:40px;height:40px;"
                            "background:#0000ff\"></div>",
               "body{height:4000px}");
    store_memo(address_of("tall.html"), {200, 300, 260, 360});
    start("tall.html");

    std::optional<ScreenBox> marker;
    std::optional<ScreenBox> memo;
    ASSERT_TRUE(wait_for_marker_and_memo(marker, memo, kStartLimit)) << pelko_->log();
    // Page coordinates: 100 pixels right of the marker, level with it, 60 x 60.
    EXPECT_EQ(memo->left - marker->left, 100);
    EXPECT_EQ(memo->top - marker->top, 0);
    EXPECT_EQ(memo->width(), 60);
    EXPECT_EQ(memo->height(), 60);
    const ScreenBox before_marker = *marker;
    const ScreenBox before_memo = *memo;

    // The wheel over the page scrolls it (browse mode lets the wheel through).
    wheel_down_at(before_marker.left + 300, before_marker.top + 200, 3);
    ASSERT_TRUE(wait_for_marker_and_memo(marker, memo, kChangeLimit, [&] {
        return marker->top < before_marker.top && memo->top < before_memo.top;
    })) << "the page did not scroll";
    // Every screen state shows the memo on its place: 0 pixels apart from the marker.
    for (int sample = 0; sample < 5; ++sample) {
        if (sample > 0) shot = screen();
        marker = box_of(shot, kMarker);
        memo = box_of(shot, kMemo);
        ASSERT_TRUE(marker && memo);
        EXPECT_EQ(memo->left - marker->left, 100);
        EXPECT_EQ(memo->top - marker->top, 0) << "sample " << sample;
        EXPECT_EQ(memo->height(), 60);
    }
}

// A frame with a 4-pixel blue border; its document's memo is larger than the frame.
TEST_F(LayerGui, AMemoInAFrameIsClippedToTheFrame) {
    write_page("inner.html", "<p>inner</p>", "html,body{overflow:hidden}");
    write_page("outer.html",
               "<iframe src=\"inner.html\" style=\"position:absolute;left:50px;top:60px;width:200px;"
               "height:150px;border:4px solid #0000ff;padding:0\"></iframe>");
    store_memo(address_of("inner.html"), {-100, -100, 600, 600});
    start("outer.html");

    std::optional<ScreenBox> border;  // the frame's border is the blue marker here
    std::optional<ScreenBox> memo;
    ASSERT_TRUE(wait_for_marker_and_memo(border, memo, kStartLimit)) << pelko_->log();
    // Exactly the frame's content box, not a pixel over its border.
    EXPECT_EQ(memo->left, border->left + 4);
    EXPECT_EQ(memo->top, border->top + 4);
    EXPECT_EQ(memo->right, border->right - 4);
    EXPECT_EQ(memo->bottom, border->bottom - 4);
    EXPECT_EQ(gui_testing::count_of(shot, kMemo), 200 * 150);
}

// A page that throws away what it did not make: the layer comes back.
TEST_F(LayerGui, APageThatRemovesTheLayerGetsItBack) {
    write_page("hostile.html",
               "<div id=\"m\" style=\"position:absolute;left:100px;top:100px;width:40px;height:40px;"
               "background:#0000ff\"></div><script>window.addEventListener('load',()=>setTimeout(()=>{"
               "for(const e of document.querySelectorAll('pelko-layer'))e.remove();"
               "document.getElementById('m').style.background='#ff00ff';},500));</script>");
    store_memo(address_of("hostile.html"), {200, 100, 260, 160});
    start("hostile.html");
    ASSERT_TRUE(wait_for_colour(kClicked, kStartLimit)) << "the page did not remove anything";
    std::optional<ScreenBox> memo = wait_for_colour(kMemo, kChangeLimit);
    ASSERT_TRUE(memo) << "the memo did not come back";
    EXPECT_EQ(memo->width(), 60);
}

// The page counts clicks: the marker turns magenta after the first, yellow after the second.
TEST_F(LayerGui, TheModeActionDecidesWhetherThePageOrTheLayerGetsTheMouse) {
    write_page("clicks.html",
               "<div id=\"m\" style=\"position:absolute;left:100px;top:100px;width:80px;height:80px;"
               "background:#0000ff\"></div><script>let n=0;document.addEventListener('mousedown',()=>{"
               "n++;document.getElementById('m').style.background=n==1?'#ff00ff':'#ffff00';});</script>",
               "body{height:4000px}");
    start("clicks.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    ASSERT_TRUE(wait_for_mode("browse")) << mode_state();

    // A tool mode: the overlay takes the click, the page never sees it.
    switch_mode("freehand");
    click_at(marker->left + 40, marker->top + 40);
    // ... but the wheel still scrolls the page.
    wheel_down_at(marker->left + 40, marker->top + 40, 1);
    std::optional<ScreenBox> scrolled;
    ASSERT_TRUE(wait_for_screen(
        [&](const tarn::RasterImage& image) {
            scrolled = box_of(image, kMarker);
            return scrolled && scrolled->top < marker->top;
        },
        kChangeLimit))
        << "the wheel did not reach the page in a tool mode";

    // Browse mode: the page gets the click, and it is the first one it saw.
    switch_mode("browse");
    click_at(scrolled->left + 40, scrolled->top + 40);
    EXPECT_TRUE(wait_for_colour(kClicked, kChangeLimit)) << "the page did not get the click";
    EXPECT_FALSE(box_of(shot, kClickedTwice)) << "the page got the click made in freehand mode";
}

}  // namespace
