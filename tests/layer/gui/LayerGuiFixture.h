#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopProbe.h"
#include "PelkoProcess.h"
#include "ScreenShot.h"
#include "browser/app/InstanceName.h"
#include "foundation/util/DisplayText.h"
#include "memo/LocalMemoStore.h"
#include "memo/MemoObject.h"
#include "memo/PrimitiveObject.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

namespace layer_gui {

using namespace std::chrono_literals;
using gui_testing::box_of;
using gui_testing::Colour;
using gui_testing::command_output;
using gui_testing::PelkoProcess;
using gui_testing::ScreenBox;

constexpr auto kStartLimit = 90s;  // a cold engine start on a loaded machine
constexpr auto kChangeLimit = 20s;

const Colour kMarker{0, 0, 255};      // the page's own marker
const Colour kMemo{0, 200, 0};        // the memo drawn over it
const Colour kClicked{255, 0, 255};   // the page saw one click
const Colour kClickedTwice{255, 255, 0};
const Colour kWhite{255, 255, 255, 4};

// A tall white page with the blue marker at page (100, 300).
const char kMarkerPage[] = "<div style=\"position:absolute;left:100px;top:300px;width:40px;height:40px;"
                           "background:#0000ff\"></div>";
constexpr std::int32_t kMarkerX = 100;
constexpr std::int32_t kMarkerY = 300;

inline std::int64_t drawn_inside(const tarn::RasterImage& image, const ScreenBox& box) {
    return static_cast<std::int64_t>(box.width()) * box.height() - gui_testing::count_inside(image, kWhite, box);
}

// The real program on the test's display and session bus, with a data folder of its own:
// pages are files the test writes, memos are stored before the start and read back after
// the exit, and everything in between is observed on the screen or over the bus.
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
        auto shape = std::make_unique<memo::PrimitiveObject>();
        shape->set_rect(rect);
        shape->line_color = 0x00C800;
        shape->fill_color = 0x00C800;
        shape->opacity = 255;
        store_object(address, std::move(shape));
    }
    // Adds an object to the page's stored package; answers its id.
    memo::ObjectId store_object(const std::string& address, std::unique_ptr<memo::MemoObject> object) {
        testing_support::NullStoreHost host;
        memo::LocalMemoStore store(data_dir() + "/memo", host);
        memo::MemoPackage* package = store.package_for(address, true);
        EXPECT_NE(package, nullptr);
        if (package == nullptr) return {};
        const memo::ObjectId id = package->add_object(std::move(object))->id();
        store.save_all();
        return id;
    }
    // The objects stored for the page once the program has ended (it saves at exit).
    std::vector<std::unique_ptr<memo::MemoObject>> stored_objects(const std::string& address) {
        testing_support::NullStoreHost host;
        memo::LocalMemoStore store(data_dir() + "/memo", host);
        std::vector<std::unique_ptr<memo::MemoObject>> objects;
        if (memo::MemoPackage* package = store.package_for(address, false))
            for (std::size_t i = 0; i < package->object_count(); ++i) objects.push_back(package->object_at(i)->Clone());
        return objects;
    }
    // Ends the program in order (SIGTERM saves every memo).
    void stop() {
        ASSERT_TRUE(pelko_);
        pelko_->terminate();
        EXPECT_EQ(pelko_->wait_for_exit(30s), 0) << pelko_->log();
        pelko_.reset();
    }

    // With `compositing`, as a user's run draws (see PelkoProcess).
    void start(const std::string& page, bool compositing = false) {
        pelko_ = std::make_unique<PelkoProcess>(PELKO_BINARY, std::vector<std::string>{dir.file(page)}, data_dir(),
                                                dir.file("pelko.log"), dir.path(), compositing);
        ASSERT_TRUE(pelko_->started());
    }

    tarn::RasterImage screen() {
        shot_started_ = std::chrono::steady_clock::now();
        return gui_testing::capture_screen(dir.file("screen.png"));
    }

    // Takes screenshots until `ready` holds for one; the last one is kept in `shot`.
    bool wait_for_screen(const std::function<bool(const tarn::RasterImage&)>& ready, std::chrono::seconds limit) {
        return gui_testing::poll_until(
            [&] {
                shot = screen();
                return !shot.empty() && ready(shot);
            },
            limit);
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
    // What the session bus tells of an action: enabled, parameter type and state, e.g.
    // "((true, 's', ['browse']),)".
    std::string describe(const std::string& action) const {
        return command_output("gdbus call --session --dest " + application_id() + " --object-path " +
                              object_path() + " --method org.gtk.Actions.Describe " + action);
    }
    // The state of the mode action as the session bus tells it, e.g. "'browse'".
    std::string mode_state() const { return describe("mode"); }
    bool wait_for_mode(const std::string& mode) {
        return gui_testing::poll_until([&] { return mode_state().find("'" + mode + "'") != std::string::npos; },
                                       kChangeLimit);
    }
    // Runs an application action (it has run when this returns).
    void action(const std::string& name) {
        EXPECT_EQ(std::system(("gapplication action " + application_id() + " " + name).c_str()), 0) << name;
    }
    // Waits until the action is enabled (or, with `enabled` false, disabled): its rules follow
    // clicks that xdotool sent before.
    bool wait_for_enabled(const std::string& name, bool enabled = true) {
        const std::string wanted = enabled ? "((true," : "((false,";
        return gui_testing::poll_until([&] { return describe(name).rfind(wanted, 0) == 0; }, kChangeLimit);
    }
    void switch_mode(const std::string& mode) {
        EXPECT_EQ(std::system(("gapplication action " + application_id() + " mode \"'" + mode + "'\"").c_str()), 0);
        EXPECT_TRUE(wait_for_mode(mode)) << mode_state();
    }

    // Screen point of a page point of the marker page, from where the marker shows now.
    static std::pair<std::int32_t, std::int32_t> at(const ScreenBox& marker, std::int32_t page_x,
                                                    std::int32_t page_y, std::int32_t scrolled = 0) {
        return {marker.left + page_x - kMarkerX, marker.top + page_y - kMarkerY + scrolled};
    }
    // Waits until a shown window has that title (or, with `shown` false, none has).
    bool wait_for_window(const std::string& title, bool shown) {
        return gui_testing::poll_until([&] { return gui_testing::window_shown(title) == shown; }, kChangeLimit);
    }
    // Waits until something is drawn in the screen box (or, with `drawn` false, nothing is).
    bool wait_for_drawing(const ScreenBox& box, bool drawn) {
        return wait_for_screen(
            [&](const tarn::RasterImage& image) { return (drawn_inside(image, box) > 20) == drawn; }, kChangeLimit);
    }

    static void click_at(std::int32_t x, std::int32_t y) {
        const std::string command =
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // A left drag through the screen points.
    static void drag_through(const std::vector<std::pair<std::int32_t, std::int32_t>>& points) {
        std::string command = "xdotool mousemove " + std::to_string(points.front().first) + " " +
                              std::to_string(points.front().second) + " mousedown 1";
        for (std::size_t i = 1; i < points.size(); ++i)
            command += " mousemove " + std::to_string(points[i].first) + " " + std::to_string(points[i].second);
        command += " mouseup 1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Types `text` (UTF-8, no single quotes) into the focused widget. Characters the keyboard
    // map lacks are bound to free keycodes first: xdotool would bind them itself and unbind
    // them as soon as it has sent them, and a program that reads its events late (a loaded
    // machine) then finds no character on those keys and drops them.
    static void type_text(const std::string& text) {
        std::istringstream free(gui_testing::command_output("xmodmap -pke | awk 'NF == 3 && $2 > 8 {print $2}'"));
        std::set<char32_t> bound;
        std::string bindings;
        for (std::size_t i = 0; i < text.size();) {
            char32_t code = 0;
            const std::size_t length = tarn::decode_utf8(text, i, code);
            i += std::max<std::size_t>(length, 1);
            int keycode = 0;
            if (length == 0 || code < 0x80 || !bound.insert(code).second || !(free >> keycode)) continue;
            char keysym[16];
            std::snprintf(keysym, sizeof keysym, "U%04X", static_cast<unsigned>(code));
            bindings += " -e 'keycode " + std::to_string(keycode) + " = " + keysym + "'";
        }
        if (!bindings.empty()) {
            EXPECT_EQ(std::system(("xmodmap" + bindings).c_str()), 0);
        }
        EXPECT_EQ(std::system(("xdotool type --delay 40 '" + text + "'").c_str()), 0);
    }
    static void wheel_down_at(std::int32_t x, std::int32_t y, int steps) {
        const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                    " click --repeat " + std::to_string(steps) + " --delay 30 5";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    testing_support::TempDir dir;
    std::unique_ptr<PelkoProcess> pelko_;
    tarn::RasterImage shot;
    std::chrono::steady_clock::time_point shot_started_;  // when the last screenshot began
};

}  // namespace layer_gui
