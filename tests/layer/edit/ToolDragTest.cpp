// What happens to a drag in a tool mode when the user does something else meanwhile: a
// press of the other button, or scrolling the page (the wheel, or the page's own script).
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;
using layer::MouseAction;
using layer::MouseButton;

namespace {

// The other button goes down and up in the middle of a left drag: the left release still
// ends the drag, and nothing keeps working once both buttons are up.
TEST(ToolDrag, ThePressOfTheOtherButtonNeverKeepsTheDragGoing) {
    struct Case {
        EditMode mode;
        bool right_first;  // the other button is released before the left one
    } cases[] = {
        {EditMode::Freehand, false}, {EditMode::Freehand, true}, {EditMode::Erase, false},
        {EditMode::Erase, true},     {EditMode::Select, false},  {EditMode::Select, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(layer::mode_name(c.mode)) + (c.right_first ? ", right up first" : ""));
        ToolFixture f;
        // A box the select drag moves, and one the eraser could reach only if it were stuck.
        const layer::ObjectRef moved = f.add(kPage, box({100, 100, 150, 150}));
        const layer::ObjectRef bystander = f.add(kPage, box({400, 400, 450, 450}));
        f.use(c.mode);
        const memo::Point start = c.mode == EditMode::Select ? memo::Point{120, 120} : memo::Point{300, 100};
        f.press(start);
        f.move({start.x + 10, start.y + 10});
        f.mouse(MouseAction::Press, MouseButton::Right, {start.x + 10, start.y + 10}, layer::kLeftHeld);
        f.move({start.x + 20, start.y + 20}, layer::kLeftHeld | layer::kRightHeld);
        if (c.right_first) {
            f.mouse(MouseAction::Release, MouseButton::Right, {start.x + 20, start.y + 20}, layer::kLeftHeld);
            f.release({start.x + 20, start.y + 20});
        } else {
            f.release({start.x + 20, start.y + 20}, layer::kRightHeld);
            f.mouse(MouseAction::Release, MouseButton::Right, {start.x + 20, start.y + 20});
        }
        // Both buttons are up: a move over the other box changes nothing.
        const std::size_t objects = f.object_count();
        f.move({425, 425}, 0);
        f.move({430, 430}, 0);
        EXPECT_EQ(f.object_count(), objects);
        EXPECT_NE(f.layer.find_object(bystander), nullptr) << "the eraser kept erasing";
        const memo::Rect moved_to = f.layer.find_object(moved)->GetBounds();
        if (c.mode == EditMode::Select) {
            EXPECT_EQ(moved_to, (memo::Rect{120, 120, 170, 170})) << "the drag went on after the release";
        }
        if (c.mode == EditMode::Freehand) {
            ASSERT_EQ(objects, 3u) << "the stroke was made";
            EXPECT_EQ(f.object_as<memo::StrokeObject>(2).points.back(), (memo::Point{320, 120}));
        }
        EXPECT_EQ(f.services.menus.size(), 0u) << "no object menu from the swallowed right release";
    }
}

// The page scrolls during the drag (the wheel reaches it while a button is held, or its own
// script scrolls it): the rest of the drag lands where the pointer is on the page now.
TEST(ToolDrag, ScrollingDuringADragPlacesTheRestOnThePageWhereThePointerIs) {
    struct Case {
        EditMode mode;
    } cases[] = {{EditMode::Freehand}, {EditMode::Primitive}, {EditMode::Select}};
    for (const Case& c : cases) {
        SCOPED_TRACE(layer::mode_name(c.mode));
        ToolFixture f;
        const layer::ObjectRef moved = f.add(kPage, box({100, 100, 150, 150}));
        f.use(c.mode);
        const memo::Point start = c.mode == EditMode::Select ? memo::Point{120, 120} : memo::Point{300, 100};
        f.press(start);
        f.move({start.x + 10, start.y});
        f.view.top = document(1, kPage, {0, 0, 800, 600}, {0, 500});  // the page went 500 down
        f.move({start.x + 20, start.y});
        f.release({start.x + 20, start.y});
        switch (c.mode) {
            case EditMode::Freehand: {
                const auto& stroke = f.object_as<memo::StrokeObject>(1);
                EXPECT_EQ(stroke.points,
                          (std::vector<memo::Point>{{300, 100}, {310, 100}, {320, 600}}));
                break;
            }
            case EditMode::Primitive:
                ASSERT_EQ(f.object_count(), 2u);
                EXPECT_EQ(f.object(1)->GetBounds(), (memo::Rect{300, 100, 320, 600}));
                break;
            default:
                // Moved with the pointer: 20 across, and the 500 the page went under it.
                EXPECT_EQ(f.layer.find_object(moved)->GetBounds(), (memo::Rect{120, 600, 170, 650}));
                break;
        }
    }
}

}  // namespace
