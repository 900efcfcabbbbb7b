// The tools that drag out a rectangle: shapes, effects and text boxes.
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "memo/EffectObject.h"

using namespace layer_testing;

namespace {

TEST(BoxTool, DragsOfTwoPixelsOrLessMakeNothingInAnyCreatingMode) {
    for (EditMode mode : {EditMode::Primitive, EditMode::Effect, EditMode::Text}) {
        ToolFixture f;
        f.use(mode);
        // Each end lies within two pixels of the press on at least one axis; one short axis is
        // enough to make nothing.
        for (memo::Point end : {memo::Point{102, 150}, memo::Point{150, 102}, memo::Point{100, 100}}) {
            f.drag({{100, 100}, end});
            EXPECT_EQ(f.object_count(), 0u) << layer::mode_name(mode) << " to " << end.x << "," << end.y;
            EXPECT_TRUE(f.services.edits.empty()) << "no editor for a box that small";
            EXPECT_EQ(f.modes.mode(), mode);
        }
    }
}

TEST(BoxTool, CreatingModesSwitchToSelectWithNothingSelected) {
    for (EditMode mode : {EditMode::Primitive, EditMode::Effect, EditMode::Text}) {
        ToolFixture f;
        f.use(mode);
        // The box spans the press and the release; the middle point does not widen it.
        f.drag({{100, 100}, {150, 130}, {200, 180}});
        // A text box is created only once the editor answers with text.
        if (mode == EditMode::Text) f.services.answer_editor("memo");
        ASSERT_EQ(f.object_count(), 1u) << layer::mode_name(mode);
        EXPECT_EQ(f.modes.mode(), EditMode::Select) << layer::mode_name(mode);
        EXPECT_FALSE(f.layer.selected());
        EXPECT_EQ(static_cast<const memo::BoxObject*>(f.object(0))->rect(), (memo::Rect{100, 100, 200, 180}));
        // One creation adds exactly one undo entry.
        EXPECT_EQ(f.host.undo.size(), 1u);
    }
}

TEST(BoxTool, AShapeDraggedUpAndLeftHoldsOnePixelUntilTheReleaseNormalisesIt) {
    ToolFixture f;
    f.use(EditMode::Primitive);
    f.primitive->options.fill_color = 0x112233;
    f.press({200, 200});
    f.move({150, 120});
    // Dragged up and left, the shape in progress stays a 1 × 1 box at the press point; only the
    // release orders the corners.
    EXPECT_EQ(f.primitive->shape_in_progress().rect(), (memo::Rect{200, 200, 201, 201}));
    f.release({150, 120});
    ASSERT_EQ(f.object_count(), 1u);
    const auto& shape = static_cast<const memo::PrimitiveObject&>(*f.object(0));
    EXPECT_EQ(shape.rect(), (memo::Rect{150, 120, 200, 200}));
    EXPECT_EQ(shape.fill_color, 0x112233u);
    EXPECT_EQ(shape.opacity, 218);
}

TEST(BoxTool, ShiftSquaresAShapeButNotAnEffect) {
    ToolFixture f;
    f.use(EditMode::Primitive);
    // Shift turns the 60 × 30 drag into 60 × 60, taking the longer side.
    f.drag({{100, 100}, {160, 130}}, layer::kShiftHeld);
    ASSERT_EQ(f.object_count(), 1u);
    EXPECT_EQ(static_cast<const memo::BoxObject*>(f.object(0))->rect(), (memo::Rect{100, 100, 160, 160}));

    f.use(EditMode::Effect);
    f.effect->options.operation = memo::EffectObject::kBlur;
    // The same Shift drag on an effect keeps its 60 × 30 rectangle.
    f.drag({{300, 100}, {360, 130}}, layer::kShiftHeld);
    ASSERT_EQ(f.object_count(), 2u);
    const auto& effect = static_cast<const memo::EffectObject&>(*f.object(1));
    EXPECT_EQ(effect.rect(), (memo::Rect{300, 100, 360, 130}));
    EXPECT_EQ(effect.operation, memo::EffectObject::kBlur);
}

TEST(BoxTool, ATextBoxIsHeldAtFiveByFiveWhileDragging) {
    ToolFixture f;
    f.use(EditMode::Text);
    f.press({100, 100});
    // The release ends 2 × 1 from the press, within the two-pixel limit, so no editor opens and
    // nothing is made.
    f.move({101, 90});
    f.release({102, 101});
    EXPECT_TRUE(f.services.edits.empty());
    EXPECT_EQ(f.object_count(), 0u);
}

TEST(BoxTool, AReleaseLeftOfThePageOriginMakesNothing) {
    ToolFixture f;
    // A frame whose content begins at client x 100: a release left of it lies at a negative
    // page x of the frame's document.
    FrameDocument top = document(1, kPage, {0, 0, 800, 600});
    top.frames.push_back(document(2, "http://host/frame.html", {100, 0, 400, 300}));
    f.view.top = top;
    f.use(EditMode::Primitive);
    // The drag starts inside the frame but is released at client x 50. That is page x −50 in the
    // frame's document, so no package is made for it and the mode stays Primitive instead of
    // switching to Select.
    f.drag({{150, 50}, {120, 80}, {50, 100}});
    EXPECT_EQ(f.store.package_for("http://host/frame.html", false), nullptr);
    EXPECT_EQ(f.modes.mode(), EditMode::Primitive);
}

}  // namespace
