// What a user does in the first hour must never cost a memo: the program killed after a
// stroke, a tab closed while its text box is typed into, the menu's edit commands while a text
// box is open, a page saved as a picture.
#include <gtest/gtest.h>

#include <csignal>

#include "LayerGuiFixture.h"
#include "foundation/util/ShiftJis.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

using namespace layer_gui;

namespace {

// A text box's default background (200, 255, 200) at opacity 218 over white, and the editor's.
const Colour kTextBox{208, 255, 208, 6};
const Colour kEditor{200, 255, 200, 2};

class WorkKeptGui : public LayerGui {
protected:
    // Waits until the page's memo file holds `count` objects (the program writes changes a
    // moment after they are made, without a close).
    bool wait_for_stored(const std::string& page, std::size_t count) {
        return gui_testing::poll_until([&] { return stored_objects(address_of(page)).size() == count; },
                                       kChangeLimit);
    }
    // Opens the text editor over a new box dragged at those page points and types `text`.
    void type_into_new_box(const ScreenBox& marker, const char* text) {
        switch_mode("text");
        drag_through({at(marker, 200, 400), at(marker, 300, 440), at(marker, 420, 480)});
        ASSERT_TRUE(wait_for_colour(kEditor, kChangeLimit)) << "no editor";
        type_text(text);
    }
};

TEST_F(WorkKeptGui, AStrokeDrawnBeforeAKillIsThereAfterARestart) {
    write_page("kill.html", kMarkerPage);
    start("kill.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    switch_mode("freehand");
    drag_through({at(*marker, 300, 300), at(*marker, 330, 320), at(*marker, 360, 340)});
    const auto [x, y] = at(*marker, 300, 300);
    ASSERT_TRUE(wait_for_drawing({x, y, x + 60, y + 40}, true)) << "the stroke did not show";
    ASSERT_TRUE(wait_for_stored("kill.html", 1)) << "the stroke never reached the disk";

    // No close, no save: the process is gone at once, its web processes with it.
    pelko_->signal(SIGKILL);
    pelko_->wait_for_exit(kChangeLimit);
    pelko_.reset();

    start("kill.html");
    marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    const auto [x2, y2] = at(*marker, 300, 300);
    EXPECT_TRUE(wait_for_drawing({x2, y2, x2 + 60, y2 + 40}, true)) << "the stroke is not shown after the restart";
    stop();
    const auto objects = stored_objects(address_of("kill.html"));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->TypeId(), memo::kStroke);
}

TEST_F(WorkKeptGui, ClosingATabWhileItsTextBoxIsTypedIntoKeepsTheText) {
    write_page("close.html", kMarkerPage);
    write_page("other.html", "<p>another page</p>");
    start("close.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    type_into_new_box(*marker, "閉じる前のメモ");
    // Ctrl+W closes the active tab with the editor open.
    EXPECT_EQ(std::system("xdotool key ctrl+w"), 0);
    ASSERT_TRUE(wait_for_stored("close.html", 1)) << "the text was lost with the tab\n" << pelko_->log();
    // The program lives on: it still answers on the bus.
    EXPECT_NE(mode_state().find("'"), std::string::npos) << pelko_->log();
    stop();
    const auto objects = stored_objects(address_of("close.html"));
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0]->TypeId(), memo::kTextBox);
    EXPECT_EQ(static_cast<const memo::TextBoxObject&>(*objects[0]).text, tarn::to_sjis("閉じる前のメモ"));
}

TEST_F(WorkKeptGui, TheMenusEditCommandsWorkOnTheOpenTextBoxNotOnTheMemos) {
    write_page("edit.html", kMarkerPage);
    start("edit.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    type_into_new_box(*marker, "abcdef");
    // The last two letters selected and deleted through the menu's command, one pasted back.
    EXPECT_EQ(std::system("xdotool key shift+Left shift+Left"), 0);
    action("copy");
    action("delete");
    action("paste");
    action("paste");
    const auto [outside_x, outside_y] = at(*marker, 600, 520);
    click_at(outside_x, outside_y);
    ASSERT_TRUE(wait_for_mode("select"));
    ASSERT_TRUE(wait_for_colour(kTextBox, kChangeLimit)) << "the box went";
    switch_mode("browse");
    stop();
    const auto objects = stored_objects(address_of("edit.html"));
    ASSERT_EQ(objects.size(), 1u) << "a memo object was pasted or the box deleted";
    ASSERT_EQ(objects[0]->TypeId(), memo::kTextBox);
    EXPECT_EQ(static_cast<const memo::TextBoxObject&>(*objects[0]).text, "abcdefef");
}

TEST_F(WorkKeptGui, SavingThePageAsAPictureLeavesItsMemosOnTheScreen) {
    write_page("picture.html", kMarkerPage, "body{height:3000px}");
    store_memo(address_of("picture.html"), {300, 300, 360, 340});
    // Accelerated compositing drops what a hidden canvas held; users run with it.
    start("picture.html", true);
    std::optional<ScreenBox> marker;
    std::optional<ScreenBox> memo;
    ASSERT_TRUE(wait_for_marker_and_memo(marker, memo, kStartLimit)) << pelko_->log();

    // The command asks for a file; the chooser opens in the program's working folder.
    const std::string picture = dir.file("page.png");
    const std::string command = "gapplication action " + application_id() + " save-page-image &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(wait_for_window("ページを画像にして保存", true)) << pelko_->log();
    EXPECT_EQ(std::system("xdotool key ctrl+a type --delay 40 'page.png'"), 0);
    EXPECT_EQ(std::system("xdotool key Return"), 0);
    ASSERT_TRUE(gui_testing::poll_until([&] { return std::filesystem::exists(picture); }, kChangeLimit))
        << pelko_->log();
    EXPECT_TRUE(wait_for_window("ページを画像にして保存", false));
    EXPECT_TRUE(wait_for_marker_and_memo(marker, memo, kChangeLimit)) << "the memo stayed hidden";
    // Scrolling and a mode change do not hide it either.
    wheel_down_at(marker->left + 300, marker->top, 2);
    switch_mode("select");
    EXPECT_TRUE(wait_for_colour(kMemo, kChangeLimit));
}

}  // namespace
