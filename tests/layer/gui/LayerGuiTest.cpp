// The annotation layer in the real program on the test's display and session bus (CI runs
// the tests under xvfb-run and dbus-run-session): memos stored for local pages are painted on
// their page and stay there while it scrolls, frames clip their memos, and the mode action
// decides who gets the mouse. Everything is observed on the screen or over the bus.
#include <gtest/gtest.h>

#include "LayerGuiFixture.h"

using namespace layer_gui;

namespace {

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
