// Gestures and rocker clicks as the page view's events drive them.
#include <gtest/gtest.h>

#include <vector>

#include "browser/input/BrowseMouseRouter.h"
#include "browser/input/MouseGestures.h"
#include "browser/settings/GestureArrows.h"

using namespace pelko;
using Button = BrowseMouseRouter::Button;
using Verdict = BrowseMouseRouter::Verdict;

namespace {

// Each test gets fresh settings holding the built-in gestures, a MouseGestures that records every
// function it would run into ran, and a router in front of it.
class Gestures : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so settings and ran exist before gestures
    // takes them, and gestures exists before router; reordering the fields would hand out
    // references to objects not yet built.
    Gestures() : gestures(settings, [this](TabFunction f) { ran.push_back(f); }), router(gestures) {}

    // A right-button drag through the points, as the router sees it; the release's verdict.
    Verdict drag(const std::vector<std::pair<double, double>>& points) {
        // The first point is the press, the inner points are moves and the last is the release, so
        // a two-point drag has no moves at all.
        EXPECT_EQ(router.press(Button::Right, false, false, points.front().first, points.front().second),
                  Verdict::Consume);
        for (std::size_t i = 1; i + 1 < points.size(); ++i) router.move(points[i].first, points[i].second);
        return router.release(Button::Right, points.back().first, points.back().second);
    }

    // MouseGestures reads these settings as it runs, so a test may edit them and call
    // rebuild_gesture_index without building a new MouseGestures.
    AppSettings
        settings;  // the built-in gestures: down 0, left 1, right 2, up-left 3, right-up 4, down-left 5
    std::vector<TabFunction> ran;
    MouseGestures gestures;
    BrowseMouseRouter router;
};

TEST_F(Gestures, AGestureOfTheListRunsItsFunctionAndThePageSeesNothing) {
    // A 100-pixel leftward drag with 2 pixels of drift reads as left, which the built-ins bind to
    // Back.
    EXPECT_EQ(drag({{300, 200}, {280, 200}, {200, 202}}), Verdict::Consume);
    EXPECT_EQ(ran, std::vector<TabFunction>{TabFunction::Back});
    // Up then left makes the up-left gesture, which runs UpOneLevel.
    EXPECT_EQ(drag({{0, 0}, {0, -30}, {-30, -30}}), Verdict::Consume);
    EXPECT_EQ(ran.back(), TabFunction::UpOneLevel);
}

TEST_F(Gestures, APlainRightClickOrAnUnknownGestureGoesToThePageAsAWholeClick) {
    // A 2-by-1-pixel wobble gives no direction, so the router asks for the press and release to be
    // replayed to the page.
    EXPECT_EQ(drag({{10, 10}, {12, 11}}), Verdict::ReplayRightClick) << "no direction";
    EXPECT_EQ(drag({{0, 0}, {0, -40}}), Verdict::ReplayRightClick) << "up alone is not in the list";
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(router.gesture_in_progress());
}

TEST_F(Gestures, ContextMenusWaitWhileTheRightButtonIsDown) {
    router.press(Button::Right, false, false, 0, 0);
    EXPECT_TRUE(router.gesture_in_progress());
    router.release(Button::Right, 0, 0);
    EXPECT_FALSE(router.gesture_in_progress());
}

TEST_F(Gestures, TheFirstEntryOfARepeatedGestureWins) {
    // Both entries are the same right gesture; the one with id 4 comes first and is the one that
    // runs, giving Refresh.
    settings.gestures = {{std::string(kArrowRight), 4}, {std::string(kArrowRight), 0}};
    // Lookups go through the index, so edits to gestures have no effect until it is rebuilt.
    settings.rebuild_gesture_index();
    drag({{0, 0}, {30, 0}});
    EXPECT_EQ(ran, std::vector<TabFunction>{TabFunction::Refresh});
}

TEST_F(Gestures, AnIdOutsideTheTableNeverRuns) {
    // Ids 14 and -1 and the rocker values 99 and -5 name no function.
    settings.gestures = {{std::string(kArrowRight), 14}, {std::string(kArrowLeft), -1}};
    settings.rebuild_gesture_index();
    settings.rocker_left_right = 99;
    settings.rocker_right_left = -5;
    // The drag is still consumed because its arrows match an entry, even though nothing runs.
    EXPECT_EQ(drag({{0, 0}, {30, 0}}), Verdict::Consume) << "the gesture is in the list";
    EXPECT_EQ(drag({{30, 0}, {0, 0}}), Verdict::Consume);
    // Both rocker orders follow with the bad ids, and none of them may run anything.
    router.press(Button::Left, false, false, 0, 0);
    router.press(Button::Right, true, false, 0, 0);
    router.release(Button::Right, 0, 0);
    router.release(Button::Left, 0, 0);
    router.press(Button::Right, false, false, 0, 0);
    router.press(Button::Left, false, true, 0, 0);
    EXPECT_TRUE(ran.empty());
}

TEST_F(Gestures, ARockerClickEachWayRunsItsFunctionAndSwallowsOnlyItsOwnRelease) {
    // Left held, right clicked: forward by default. The page saw the left press, so it
    // gets the left release.
    EXPECT_EQ(router.press(Button::Left, false, false, 5, 5), Verdict::PassOn);
    // Only the second button's press and release are swallowed; the first button's press already
    // reached the page, so its release must reach it too.
    EXPECT_EQ(router.press(Button::Right, true, false, 5, 5), Verdict::Consume);
    EXPECT_EQ(router.release(Button::Right, 5, 5), Verdict::Consume);
    EXPECT_EQ(router.release(Button::Left, 5, 5), Verdict::PassOn);
    EXPECT_EQ(ran, std::vector<TabFunction>{TabFunction::Forward});

    // Right held, left clicked: back. The right press was held back, so its release is
    // not handed on either, and the drag made no gesture.
    EXPECT_EQ(router.press(Button::Right, false, false, 5, 5), Verdict::Consume);
    // The 95-pixel move would read as right, but the rocker click ends the gesture, so only Back
    // runs.
    router.move(100, 5);
    EXPECT_EQ(router.press(Button::Left, false, true, 100, 5), Verdict::Consume);
    EXPECT_EQ(router.release(Button::Left, 100, 5), Verdict::Consume);
    EXPECT_EQ(router.release(Button::Right, 100, 5), Verdict::Consume);
    EXPECT_EQ(ran, (std::vector<TabFunction>{TabFunction::Forward, TabFunction::Back}));
}

TEST_F(Gestures, AfterARockerClickLaterClicksReachThePageAgain) {
    router.press(Button::Left, false, false, 0, 0);
    router.press(Button::Right, true, false, 0, 0);
    // Releasing in either order must still end the swallowing, as the later checks show.
    router.release(Button::Left, 0, 0);   // the held button may come up first
    router.release(Button::Right, 0, 0);  // the swallowed one
    EXPECT_EQ(drag({{10, 10}, {11, 10}}), Verdict::ReplayRightClick) << "a plain right click shows the menu";
    EXPECT_EQ(router.press(Button::Left, false, false, 0, 0), Verdict::PassOn);
    EXPECT_EQ(router.release(Button::Left, 0, 0), Verdict::PassOn);
    EXPECT_EQ(ran.size(), 1u);
}

// The left release must not leave the router waiting to swallow a right release that never comes,
// or the next drag would be lost.
TEST_F(Gestures, AReleaseThatNeverCameDoesNotSwallowTheNextOne) {
    router.press(Button::Left, false, false, 0, 0);
    router.press(Button::Right, true, false, 0, 0);  // its release is lost
    router.release(Button::Left, 0, 0);
    EXPECT_EQ(drag({{0, 0}, {0, 40}}), Verdict::Consume) << "down: close the tab";
    EXPECT_EQ(ran.back(), TabFunction::CloseTab);
}

TEST_F(Gestures, RepeatedRockerClicksEachRun) {
    router.press(Button::Left, false, false, 0, 0);
    // Each right click while left stays down counts as its own rocker click.
    for (int i = 0; i < 3; ++i) {
        router.press(Button::Right, true, false, 0, 0);
        router.release(Button::Right, 0, 0);
    }
    router.release(Button::Left, 0, 0);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(Gestures, ALostGrabForgetsTheDrag) {
    router.press(Button::Right, false, false, 0, 0);
    router.move(50, 0);
    // reset stands for a lost pointer grab; afterwards the stray release is passed on and the
    // half-drawn drag runs nothing.
    router.reset();
    EXPECT_FALSE(router.gesture_in_progress());
    EXPECT_EQ(router.release(Button::Right, 50, 0), Verdict::PassOn);
    EXPECT_TRUE(ran.empty());
}

TEST_F(Gestures, TheMiddleButtonAndMovesGoToThePage) {
    // The Other button is never held back, even with the third flag set.
    EXPECT_EQ(router.press(Button::Other, false, true, 0, 0), Verdict::PassOn);
    EXPECT_EQ(router.release(Button::Other, 0, 0), Verdict::PassOn);
    EXPECT_EQ(router.move(5, 5), Verdict::PassOn);
}

TEST_F(Gestures, AConfirmedDialogTakesEffectAtOnce) {
    // Changing settings and rebuilding the index takes effect on the very next drag.
    settings.gestures = {{std::string(kArrowUp), 5}};
    settings.rebuild_gesture_index();
    // An upward drag now runs id 5, Home, and the built-in down gesture no longer matches.
    EXPECT_EQ(drag({{0, 40}, {0, 0}}), Verdict::Consume);
    EXPECT_EQ(drag({{0, 0}, {0, 40}}), Verdict::ReplayRightClick) << "down is no longer in the list";
    EXPECT_EQ(ran, std::vector<TabFunction>{TabFunction::Home});
}

}  // namespace
