/*
 * Tests the erase tool: a left drag deletes each object the pointer passes over, except one locked
 * by another user, with an undo record for each deletion.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"

using namespace layer_testing;

namespace {

// The drag runs down x = 50 through three stacked boxes and never reaches the box at x 300 to 400.
// After the release, a buttonless move over that box deletes nothing, so two objects remain. Mouse
// calls return true when the page should handle the event, so a press and a right press are kept
// by the tool.
TEST(EraseTool, ADragDeletesWhatItPassesExceptOtherUsersLockedObjects) {
    ToolFixture f;
    f.add(kPage, box({0, 0, 100, 100}));
    f.add(kPage, locked_by_other(box({0, 200, 100, 300})));
    f.add(kPage, box({0, 400, 100, 500}));
    f.add(kPage, box({300, 0, 400, 100}));  // not on the path
    f.use(EditMode::Erase);
    EXPECT_TRUE(f.move({50, 50}, 0)) << "without a drag the page has the pointer";
    EXPECT_FALSE(f.press({50, 50}));
    f.move({50, 250});
    f.move({50, 450});
    f.release({50, 450});
    f.move({350, 50}, 0);
    ASSERT_EQ(f.object_count(), 2u);
    EXPECT_EQ(f.object(0)->owner(), "other");
    EXPECT_EQ(f.host.undo.size(), 2u);
    EXPECT_FALSE(f.mouse(layer::MouseAction::Press, layer::MouseButton::Right, {50, 50}))
        << "the page's menu does not appear";
}

}  // namespace
