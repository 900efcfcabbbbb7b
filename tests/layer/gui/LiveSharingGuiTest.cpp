// Two browsers side by side on one page, sharing through a real vantord: what one draws shows
// on the other's screen without a reload, a stroke and a mosaic (an effect needs the page's
// own pixels under it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "LayerGuiFixture.h"
#include "browser/settings/KeyFileStore.h"
#include "browser/settings/SettingsFile.h"
#include "server/VantordProcess.h"

using namespace layer_gui;

namespace {

// Two-pixel black and white stripes: a mosaic over them is grey, the page itself never is.
const char kStripedPage[] =
    "<div style=\"position:absolute;left:100px;top:300px;width:40px;height:40px;background:#0000ff\"></div>"
    "<div style=\"position:absolute;left:100px;top:420px;width:200px;height:120px;"
    "background:repeating-linear-gradient(90deg,#000 0 2px,#fff 2px 4px)\"></div>";
const Colour kGrey{128, 128, 128, 40};

// A's window on the left half of the screen, B's on the right.
const ScreenBox kLeftHalf{0, 0, 630, 1024};
const ScreenBox kRightHalf{650, 0, 1280, 1024};

class LiveSharingGui : public LayerGui {
protected:
    void SetUp() override {
        LayerGui::SetUp();
        if (IsSkipped()) return;
        server_ = std::make_unique<testing_support::VantordProcess>(VANTORD_BINARY, dir.path() + "/server");
        ASSERT_TRUE(server_->running()) << server_->first_line();
    }
    void TearDown() override {
        if (other_) {
            other_->terminate();
            EXPECT_EQ(other_->wait_for_exit(30s), 0) << other_->log();
        }
        LayerGui::TearDown();
    }

    std::string other_data_dir() const { return dir.path() + "/data-b"; }

    // The settings of one browser: its window, the test's server, a user name, and file
    // pages shared (the test's pages are files).
    void write_settings(const std::string& data, const ScreenBox& window, const std::string& user, bool live = true) {
        pelko::AppSettings settings;
        settings.window_rect = {window.left, window.top, window.right, window.bottom};
        settings.open_last = false;
        settings.server_address = "127.0.0.1";
        settings.server_port = server_->port();
        settings.user_name = user;
        settings.share_local_pages = true;
        settings.live_sharing = live;
        std::filesystem::create_directories(data + "/memo");
        pelko::PasswordProtector keys(std::make_unique<pelko::KeyFileStore>(dir.file(user + "-key.bin")));
        ASSERT_TRUE(pelko::SaveSettings(data + "/" + pelko::kSettingsFileName, settings, keys));
    }

    // B opens the page first and shows it; then A opens it on the left. Answers the marker
    // boxes of A and B.
    std::pair<std::optional<ScreenBox>, std::optional<ScreenBox>> open_both(const std::string& page, bool b_live = true) {
        write_settings(other_data_dir(), kRightHalf, "b", b_live);
        write_settings(data_dir(), kLeftHalf, "a");
        other_ = std::make_unique<PelkoProcess>(PELKO_BINARY, std::vector<std::string>{dir.file(page)},
                                                other_data_dir(), dir.file("pelko-b.log"), dir.path());
        std::optional<ScreenBox> b_marker;
        wait_for_screen([&](const tarn::RasterImage& image) { return (b_marker = box_of(image, kMarker, kRightHalf)).has_value(); },
                        kStartLimit);
        start(page);
        std::optional<ScreenBox> a_marker;
        wait_for_screen([&](const tarn::RasterImage& image) { return (a_marker = box_of(image, kMarker, kLeftHalf)).has_value(); },
                        kStartLimit);
        return {a_marker, b_marker};
    }

    std::unique_ptr<testing_support::VantordProcess> server_;
    std::unique_ptr<PelkoProcess> other_;
};

TEST_F(LiveSharingGui, WhatOneBrowserDrawsShowsInTheOtherWithoutAReload) {
    write_page("shared.html", kStripedPage);
    const auto [a_marker, b_marker] = open_both("shared.html");
    ASSERT_TRUE(b_marker) << other_->log();
    ASSERT_TRUE(a_marker) << pelko_->log();
    // B's notice connection is up before A draws (the status pane says live).
    ASSERT_TRUE(gui_testing::poll_until(
        [&] { return other_->log().find("notice connection: subscribed") != std::string::npos; }, kChangeLimit))
        << other_->log();

    // A: a stroke right of the marker, then Esc shares it.
    switch_mode("freehand");
    drag_through({at(*a_marker, 160, 300), at(*a_marker, 190, 320), at(*a_marker, 220, 340)});
    const auto [ax, ay] = at(*a_marker, 160, 300);
    ASSERT_TRUE(wait_for_drawing({ax, ay, ax + 60, ay + 40}, true)) << "A does not show its own stroke";
    const auto pressed = std::chrono::steady_clock::now();
    EXPECT_EQ(std::system("xdotool key Escape"), 0);
    // Plain variables, which every compiler lets the lambda below capture.
    const std::int32_t bx = at(*b_marker, 160, 300).first, by = at(*b_marker, 160, 300).second;
    // The stroke appeared on B's screen between the start of the last screenshot without it
    // and the start of the first one with it (a screenshot takes a good part of a second).
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_without = pressed, first_with = pressed;
    ASSERT_TRUE(wait_for_screen(
        [&](const tarn::RasterImage& image) {
            const bool drawn = drawn_inside(image, {bx, by, bx + 60, by + 40}) > 20;
            (drawn ? first_with : last_without) = shot_started_;
            return drawn;
        },
        kChangeLimit))
        << "B never showed A's stroke\n" << other_->log();
    auto ms = [&](Clock::time_point t) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t - pressed).count());
    };
    RecordProperty("stroke_shown_after_ms", static_cast<int>(ms(last_without)));
    RecordProperty("stroke_shown_by_ms", static_cast<int>(ms(first_with)));
    std::printf("A's stroke appeared on B between %lld and %lld ms after Esc\n", ms(last_without), ms(first_with));

    // A: a mosaic over the stripes; B shows it grey, from its own page pixels.
    switch_mode("effect");
    drag_through({at(*a_marker, 105, 425), at(*a_marker, 200, 480), at(*a_marker, 280, 530)});
    const auto [sx, sy] = at(*b_marker, 120, 440);
    const ScreenBox b_stripes{sx, sy, sx + 140, sy + 80};
    EXPECT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(wait_for_screen(
        [&](const tarn::RasterImage& image) {
            return gui_testing::count_inside(image, kGrey, b_stripes) > b_stripes.width() * b_stripes.height() / 2;
        },
        kChangeLimit))
        << "B never showed A's mosaic\n" << other_->log() << "\n--- A:\n" << pelko_->log();
    if (HasFailure()) gui_testing::capture_screen("/tmp/mosaic-debug.png");
}

TEST_F(LiveSharingGui, WithoutLiveSharingTheOtherBrowserSeesTheStrokeAfterAReload) {
    write_page("polled.html", kStripedPage);
    const auto [a_marker, b_marker] = open_both("polled.html", false);
    ASSERT_TRUE(b_marker) << other_->log();
    ASSERT_TRUE(a_marker) << pelko_->log();
    switch_mode("freehand");
    drag_through({at(*a_marker, 160, 300), at(*a_marker, 190, 320), at(*a_marker, 220, 340)});
    const auto [ax, ay] = at(*a_marker, 160, 300);
    ASSERT_TRUE(wait_for_drawing({ax, ay, ax + 60, ay + 40}, true)) << "A does not show its own stroke";
    EXPECT_EQ(std::system("xdotool key Escape"), 0);
    // A has stored it on the server once its package file says it was shared.
    ASSERT_TRUE(gui_testing::poll_until([&] { return pelko_->log().find("CommitObjectPackage") != std::string::npos; },
                                        kChangeLimit));
    const auto [bx, by] = at(*b_marker, 160, 300);
    const ScreenBox b_stroke{bx, by, bx + 60, by + 40};
    EXPECT_EQ(drawn_inside(screen(), b_stroke), 0) << "B follows without live sharing";
    // B reloads: the page asks the server as before (again, should A's commit still be on
    // its way).
    const std::string reload =
        "xdotool mousemove " + std::to_string(bx) + " " + std::to_string(by - 100) + " click 1 key F5";
    EXPECT_TRUE(gui_testing::poll_until(
        [&] {
            EXPECT_EQ(std::system(reload.c_str()), 0);
            return wait_for_screen([&](const tarn::RasterImage& image) { return drawn_inside(image, b_stroke) > 20; },
                                   std::chrono::seconds(3));
        },
        kChangeLimit))
        << "B never showed A's stroke after a reload\n" << other_->log();
}

}  // namespace
