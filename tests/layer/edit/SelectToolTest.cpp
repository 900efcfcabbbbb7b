/*
 * Drives the select tool through ToolFixture's simulated mouse events and reads back the page
 * package, the layer's selection and the host's undo stack. The tests cover which object a click
 * picks, how a box's corner grip resizes it while a stroke only moves, that a move is one undo
 * record stamped with the fixture clock, and how another user's locked object is handled. They
 * also cover how the dragged area is normalised and clamped, and how Delete, double click and
 * right click reach the fake services. Each test builds its own fixture, adds objects to kPage,
 * then switches to Select mode before pressing.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "layer/edit/LockRule.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

using namespace layer_testing;

namespace {

// A two-point stroke of width 2: an object with no corner grip, which the tests set against boxes.
std::unique_ptr<memo::StrokeObject> line(memo::Point from, memo::Point to) {
    auto stroke = std::make_unique<memo::StrokeObject>();
    stroke->points = {from, to};
    stroke->width = 2;
    return stroke;
}

// The cast is unchecked, so call it only on objects the test added through box().
const memo::Rect& rect_of(memo::MemoObject* object) { return static_cast<memo::BoxObject*>(object)->rect(); }

TEST(SelectTool, APressNearTheCornerResizesABoxButMovesAStroke) {
    ToolFixture f;
    const layer::ObjectRef shape = f.add(kPage, box({100, 100, 200, 200}));
    f.use(EditMode::Select);
    f.press({150, 150});  // selects it
    f.release({150, 150});
    ASSERT_EQ(f.layer.selected(), shape);
    // (203, 197) is 3 pixels from the corner (200, 200) on each axis, so it takes the grip. The
    // drag of (+20, +20) carries the bottom-right corner to (220, 220), and the top-left stays
    // put.
    f.drag({{203, 197}, {223, 217}});  // within 3 pixels of the corner
    EXPECT_EQ(rect_of(f.object(0)), (memo::Rect{100, 100, 220, 220}));
    // The corner is now at (220, 220), and (216, 224) lies 4 below it. The press hits nothing, so
    // the selection is cleared and the drag changes no object.
    f.drag({{216, 224}, {226, 234}});  // 4 pixels off the corner: outside the grip and the box
    EXPECT_FALSE(f.layer.selected());
    EXPECT_EQ(rect_of(f.object(0)), (memo::Rect{100, 100, 220, 220}));

    ToolFixture g;
    g.add(kPage, line({100, 100}, {200, 200}));
    g.use(EditMode::Select);
    g.press({150, 150});
    g.release({150, 150});
    // (199, 199) lies at the line's end, where a box would have its grip. The drag of (+10, +20)
    // shifts both points by that offset instead.
    g.drag({{199, 199}, {209, 219}});  // a stroke has no grip: it moves
    const auto& stroke = static_cast<const memo::StrokeObject&>(*g.object(0));
    EXPECT_EQ(stroke.points, (std::vector<memo::Point>{{110, 120}, {210, 220}}));
}

TEST(SelectTool, AMoveIsOneUndoStepAndStampsTheObject) {
    ToolFixture f;
    f.add(kPage, box({100, 100, 200, 200}));
    f.use(EditMode::Select);
    // The moves add up to (+30, +20) from (150, 150) to (180, 170). The intermediate moves must
    // fold into the single undo record checked below.
    f.drag({{150, 150}, {160, 150}, {170, 160}, {180, 170}});
    EXPECT_EQ(rect_of(f.object(0)), (memo::Rect{130, 120, 230, 220}));
    // The fixture clock stands at 5000, so the moved object takes that time.
    EXPECT_EQ(f.object(0)->time(), 5000);
    EXPECT_TRUE(f.page_package()->modified);
    ASSERT_EQ(f.host.undo.size(), 1u);
    // Moving the clock on shows that undo dates the object anew rather than restoring 5000.
    f.now = 6000;
    f.host.undo.undo(f.store);
    EXPECT_EQ(rect_of(f.object(0)), (memo::Rect{100, 100, 200, 200}));
    EXPECT_EQ(f.object(0)->time(), 6000) << "an undo is a change like any other";
}

TEST(SelectTool, AnotherUsersLockedObjectIsSelectedButNeitherMovedNorResized) {
    ToolFixture f;
    const layer::ObjectRef ref = f.add(kPage, locked_by_other(box({100, 100, 200, 200})));
    f.use(EditMode::Select);
    // This drag selects the object; an unlocked box would also have moved by 30.
    f.drag({{150, 150}, {180, 180}});
    EXPECT_EQ(f.layer.selected(), ref);
    // (200, 200) is the corner grip, so a resize is refused as well.
    f.drag({{200, 200}, {240, 240}});
    EXPECT_EQ(rect_of(f.object(0)), (memo::Rect{100, 100, 200, 200}));
    EXPECT_TRUE(f.host.undo.empty());
    EXPECT_TRUE(f.host.bound.empty()) << "nor bound to its option panel";
}

TEST(SelectTool, HitTestingPrefersTheObjectDrawnLast) {
    // Objects just put into the package are tested one by one; once the tiles show them,
    // their index names the candidates. Both ways find the topmost.
    for (bool indexed : {false, true}) {
        ToolFixture f;
        f.add(kPage, box({100, 100, 300, 300}));
        const layer::ObjectRef above = f.add(kPage, box({150, 150, 250, 250}));
        f.add(kPage, line({0, 500}, {100, 500}));
        // packages_replaced puts the objects into the index the tiles use, so the second pass
        // finds candidates by index instead of one by one.
        if (indexed) f.layer.packages_replaced();
        f.use(EditMode::Select);
        // (200, 200) lies in both boxes; the second box was added later, so it is drawn on top.
        f.press({200, 200});
        f.release({200, 200});
        EXPECT_EQ(f.layer.selected(), above) << indexed;
        // The line at y = 500 has width 2: a point 2 below it still hits, while 20 below hits
        // nothing.
        EXPECT_EQ(f.layer.HitObject({50, 502}), (layer::ObjectRef{kPage, f.object(2)->id()})) << indexed;
        EXPECT_EQ(f.layer.HitObject({50, 520}), std::nullopt) << indexed;
    }
}

TEST(SelectTool, TheAreaIsNormalisedCollapsedWhenSmallAndClampedToThePage) {
    struct Case {
        memo::Rect dragged;
        memo::Rect expected;
    } cases[] = {
        {{200, 200, 100, 150}, {100, 150, 200, 200}},
        {{100, 100, 102, 200}, {100, 100, 100, 100}},  // narrower than 3: empty at its top-left
        {{100, 100, 200, 101}, {100, 100, 100, 100}},
        {{-20, -10, 50, 60}, {0, 0, 50, 60}},
    };
    // In the first case the corners are swapped into order. In the second the width is 2, under 3,
    // so the area collapses to its top-left point. In the last the negative left and top are
    // clamped to 0.
    for (const Case& c : cases) EXPECT_EQ(layer::SelectTool::released_area(c.dragged), c.expected);

    ToolFixture f;
    // With this document the expected areas below are the client points shifted 100 down, e.g. the
    // client drag (300, 300) to (100, 150) gives the page area (100, 250)-(300, 400).
    f.view.top = document(1, kPage, {0, 0, 800, 600}, {0, 100});
    f.use(EditMode::Select);
    f.drag({{300, 300}, {250, 280}, {100, 150}});
    EXPECT_EQ(f.layer.selected_area(), (memo::Rect{100, 250, 300, 400}));
    EXPECT_EQ(f.layer.selected_area_url(), kPage);
    f.drag({{300, 300}, {1000, 2000}});  // dragged off the view: held at its edge
    EXPECT_EQ(f.layer.selected_area(), (memo::Rect{300, 400, 814, 714}));
}

TEST(SelectTool, DeleteRemovesTheSelectedObjectOrTheEditableObjectsInTheArea) {
    ToolFixture f;
    f.add(kPage, box({100, 100, 200, 200}));
    f.add(kPage, locked_by_other(box({150, 150, 250, 250})));
    f.add(kPage, box({400, 400, 500, 500}));
    f.use(EditMode::Select);

    f.press({175, 175});  // the locked one (drawn last at that point)
    f.release({175, 175});
    // Delete on a locked selection only shows kLockedObjectMessage and removes nothing.
    f.modes.current_tool()->Delete();
    EXPECT_EQ(f.services.messages, std::vector<std::string>{layer::kLockedObjectMessage});
    EXPECT_EQ(f.object_count(), 3u);

    // The area takes in both overlapping boxes, but only the editable one is removed; the survivor
    // is the one owned by "other", and the area is cleared afterwards.
    f.drag({{90, 90}, {300, 300}});  // an area over the first two
    f.modes.current_tool()->Delete();
    ASSERT_EQ(f.object_count(), 2u);
    EXPECT_EQ(f.object(0)->owner(), "other");
    EXPECT_EQ(f.layer.selected_area_url(), "");

    f.press({450, 450});
    f.release({450, 450});
    f.modes.current_tool()->Delete();
    EXPECT_EQ(f.object_count(), 1u);
    EXPECT_FALSE(f.layer.selected());
    // Two records remain, one for the area delete and one for the single delete; the refused
    // delete added none.
    EXPECT_EQ(f.host.undo.size(), 2u);
}

TEST(SelectTool, TheSecondClickOfADoubleClickEditsTheSelectedTextBox) {
    ToolFixture f;
    auto text = std::make_unique<memo::TextBoxObject>();
    text->set_rect({100, 100, 300, 200});
    f.add(kPage, std::move(text));
    f.use(EditMode::Select);
    f.press({150, 150});
    f.release({150, 150});
    EXPECT_TRUE(f.services.edits.empty()) << "a single click selects only";
    // double_click presses again. That press must be taken as the start of an edit, not of a move.
    f.double_click({151, 150});
    EXPECT_EQ(f.services.edits.size(), 1u);
    EXPECT_TRUE(f.host.undo.empty()) << "the second press moved nothing";
    // The editor is still open, so leaving Select mode asks the services to finish it.
    f.use(EditMode::Freehand);
    EXPECT_EQ(f.services.finished, 1) << "leaving the mode confirms the text";
}

TEST(SelectTool, ARightClickSelectsAndOffersTheObjectsMenu) {
    ToolFixture f;
    const layer::ObjectRef ref = f.add(kPage, box({100, 100, 200, 200}));
    f.use(EditMode::Select);
    // Both the right press and the right release must make on_mouse return false.
    EXPECT_FALSE(f.mouse(layer::MouseAction::Press, layer::MouseButton::Right, {150, 150}));
    EXPECT_FALSE(f.mouse(layer::MouseAction::Release, layer::MouseButton::Right, {150, 150}));
    EXPECT_EQ(f.layer.selected(), ref);
    // The right release selected the box and asked for its menu exactly once.
    EXPECT_EQ(f.services.menus, std::vector<layer::ObjectRef>{ref});
}

}  // namespace
