/*
 * Tests the freehand tool. A drag becomes a stroke in page coordinates with the tool's options,
 * stamped with the user, the time and the page layout. A click leaves nothing, and Shift snaps the
 * stroke to one straight segment. Presses off the content go to the page, and a right drag erases
 * strokes the user may edit.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;

namespace {

// No stroke is made, and no package either, so nothing empty is left to commit and no undo step is
// recorded.
TEST(FreehandTool, AClickMakesNoStrokeAndLeavesNoPackageBehind) {
    ToolFixture f;
    f.use(EditMode::Freehand);
    EXPECT_FALSE(f.press({100, 100}));
    f.release({100, 100});
    EXPECT_EQ(f.page_package(), nullptr) << "a click must not leave an empty package to commit";
    EXPECT_TRUE(f.host.undo.empty());
    EXPECT_EQ(f.modes.mode(), EditMode::Freehand);
}

// Each client point moves down 300 to page coordinates: (10, 20) becomes (10, 320).
TEST(FreehandTool, ADragMakesAStrokeInPageCoordinatesStampedAsTheUsers) {
    ToolFixture f;
    f.view.top = document(1, kPage, {0, 0, 800, 600}, {0, 300});  // scrolled down 300
    f.host.width = 1100;
    f.host.current_text_size = 3;
    f.use(EditMode::Freehand);
    f.freehand->options.color = 0x123456;
    f.freehand->options.width = 3;
    f.drag({{10, 20}, {30, 40}, {50, 45}});

    ASSERT_EQ(f.object_count(), 1u);
    const memo::StrokeObject& stroke = f.object_as<memo::StrokeObject>(0);
    EXPECT_EQ(stroke.points, (std::vector<memo::Point>{{10, 320}, {30, 340}, {50, 345}}));
    EXPECT_EQ(stroke.color, 0x123456u);
    EXPECT_EQ(stroke.border_color, 0x0000FFu);
    EXPECT_EQ(stroke.width, 3);
    EXPECT_EQ(stroke.style, memo::StrokeObject::kOutlined);
    EXPECT_EQ(stroke.owner(), "me");
    EXPECT_EQ(stroke.time(), 5000);
    const memo::MemoPackage& package = *f.page_package();
    EXPECT_TRUE(package.modified);
    EXPECT_EQ(package.time, 5000);
    // The layout the stroke was drawn in: both width and text size.
    EXPECT_EQ(package.page_width, 1100);
    EXPECT_EQ(package.text_size, 3u);
    ASSERT_EQ(f.host.undo.size(), 1u);
    EXPECT_EQ(f.host.undo.top().kind, layer::UndoRecord::Kind::Added);
    EXPECT_EQ(f.modes.mode(), EditMode::Freehand) << "the mode stays for the next stroke";
}

// From the anchor (100, 100), a point snaps to the nearest of eight directions. Only its movement
// along that direction is kept, truncated to whole pixels. For (150, 145) the diagonal keeps 47 on
// each axis, giving (147, 147).
TEST(FreehandTool, ShiftSnapsToTheNearestOfEightDirections) {
    struct Case {
        memo::Point point;
        memo::Point expected;
    } cases[] = {
        {{150, 110}, {150, 100}},  // nearly right: horizontal
        {{150, 145}, {147, 147}},  // nearly diagonal: 45 degrees, truncated
        {{95, 160}, {100, 160}},   // nearly down
        {{40, 45}, {43, 43}},      // up and left
        {{100, 100}, {100, 100}},  // no movement stays at the anchor
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer::FreehandTool::snap_to_direction({100, 100}, c.point), c.expected)
            << c.point.x << "," << c.point.y;
}

// Shift is read at the press, so the stroke stays a single snapped segment from (100, 100) after
// Shift is let go.
TEST(FreehandTool, AShiftStrokeIsOneSegmentFromThePressPointEvenIfShiftIsReleased) {
    ToolFixture f;
    f.use(EditMode::Freehand);
    f.press({100, 100}, layer::kShiftHeld);
    f.move({130, 105}, layer::kLeftHeld | layer::kShiftHeld);
    f.move({150, 145}, layer::kLeftHeld);  // Shift let go: still snapped (sampled at the press)
    f.release({150, 145});
    ASSERT_EQ(f.object_count(), 1u);
    EXPECT_EQ(f.object_as<memo::StrokeObject>(0).points, (std::vector<memo::Point>{{100, 100}, {147, 147}}));
}

// x = 805 is on the scroll bar of the 800-wide content, so the press returns true and no stroke
// starts. A middle press also goes to the page.
TEST(FreehandTool, APressOutsideTheContentGoesToThePageAndMakesNothing) {
    ToolFixture f;
    f.use(EditMode::Freehand);
    EXPECT_TRUE(f.press({805, 100})) << "the scroll bar belongs to the page";
    f.move({805, 200});
    f.release({805, 200});
    EXPECT_EQ(f.object_count(), 0u);
    EXPECT_TRUE(f.mouse(layer::MouseAction::Press, layer::MouseButton::Middle, {100, 100}));
}

// The segment (100, 100) to (110, 104), inflated by 4 x 2 + 8 = 16, spans 84..126 across and
// 84..120 down; the expected rect is one larger on the right and bottom.
TEST(FreehandTool, TheMoveRepaintsOnlyTheFeedbackAroundTheNewSegment) {
    ToolFixture f;
    f.use(EditMode::Freehand);
    f.freehand->options.width = 2;
    f.press({100, 100});
    const std::size_t tiles_before = f.view.tiles_put.size();
    f.host.feedback_repaints.clear();
    f.move({110, 104});
    ASSERT_EQ(f.host.feedback_repaints.size(), 1u);
    // The box of the last and the new point, inflated by 4 x width + 8.
    EXPECT_EQ(f.host.feedback_repaints[0], (memo::Rect{84, 84, 127, 121}));
    EXPECT_EQ(f.view.tiles_put.size(), tiles_before) << "the page's tiles do not change while drawing";
    f.release({110, 104});
}

// The right drag crosses y = 100 to 425 at x = 50. It removes the user's own locked stroke and
// another user's unlocked one, with one undo record each. Another user's locked stroke and the box
// stay, since only strokes are erased.
TEST(FreehandTool, ARightDragErasesStrokesTheUserMayEditOnly) {
    ToolFixture f;
    auto make = [](std::int32_t y, const std::string& owner, bool locked) {
        auto s = std::make_unique<memo::StrokeObject>();
        s->points = {{0, y}, {400, y}};
        s->set_owner(owner);
        s->set_locked(locked);
        return s;
    };
    f.add(kPage, make(100, "me", true));
    f.add(kPage, make(200, "other", true));
    f.add(kPage, make(300, "other", false));
    f.add(kPage, box({0, 400, 400, 450}));  // not a stroke: stays
    f.use(EditMode::Freehand);
    EXPECT_FALSE(f.mouse(layer::MouseAction::Press, layer::MouseButton::Right, {50, 100}));
    for (std::int32_t y : {200, 300, 425}) f.move({50, y}, layer::kRightHeld);
    f.mouse(layer::MouseAction::Release, layer::MouseButton::Right, {50, 425});
    // After the right release, moving over a stroke with no button held erases nothing.
    f.move({50, 200}, 0);  // no longer erasing
    ASSERT_EQ(f.object_count(), 2u);
    EXPECT_EQ(f.object(0)->owner(), "other") << "another user's locked stroke stays";
    EXPECT_EQ(f.object(1)->TypeId(), memo::kPrimitive);
    EXPECT_EQ(f.host.undo.size(), 2u);
}

}  // namespace
