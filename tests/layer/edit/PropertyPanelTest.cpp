/*
 * Drives the text, shape and effect property panels and the object_properties helpers against
 * objects placed on a page through ToolFixture. A panel edits its tool's options. Once attached to
 * an object, each Changed call writes those options back as one undoable modification stamped with
 * the fixture clock; detached, it only alters the tool's next object. The tests also cover the
 * kind check on Attach, locked and removed objects, lock changes that bypass the undo stack, and
 * the type name and date text.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "layer/edit/EffectPropertyPanel.h"
#include "layer/edit/ObjectProperties.h"
#include "layer/edit/PrimitivePropertyPanel.h"
#include "layer/edit/TextPropertyPanel.h"
#include "memo/EffectObject.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;

namespace {

// Height −24 reads back as panel size 18, and owner "me" is the user the lock tests accept as
// author. The distinct colour, opacity and shape values let each loaded field be checked on its
// own.
std::unique_ptr<memo::TextBoxObject> text_box() {
    auto box = std::make_unique<memo::TextBoxObject>();
    box->set_rect({10, 10, 200, 80});
    box->text = "memo";
    box->font.height = -24;  // 18 points
    box->font.set_face("Face");
    box->text_color = 0x112233;
    box->background_color = 0x445566;
    box->opacity = 72;
    box->shape = memo::TextBoxObject::kBalloon;
    box->set_owner("me");
    return box;
}

// Each panel is built over its tool's options, so a test edits those options and then calls
// Changed to apply them.
struct PanelFixture : ToolFixture {
    layer::TextPropertyPanel text_panel{text->options};
    layer::PrimitivePropertyPanel shape_panel{primitive->options};
    layer::EffectPropertyPanel effect_panel{effect->options};

    // Selects the object as the select tool does (which binds it through the host).
    void select_and_bind(layer::PropertyPanel& panel, const layer::ObjectRef& ref) {
        // Select records the binding in host.bound, and the panel attaches to the latest reference
        // there. A failing ASSERT_FALSE returns only from this helper, not from the test.
        layer.Select(ref);
        ASSERT_FALSE(host.bound.empty());
        panel.Attach(layer, host.bound.back().second);
    }
    const memo::TextBoxObject& stored_box(const layer::ObjectRef& ref) {
        // The cast holds only because callers pass references to text boxes.
        return static_cast<const memo::TextBoxObject&>(*page_package()->find_by_id(ref.id));
    }
};

TEST(PropertyPanel, SelectingLoadsTheObjectsValuesWithoutAnUndoRecord) {
    PanelFixture f;
    const layer::ObjectRef ref = f.add(kPage, text_box());
    // Clearing the flag shows whether binding alone would mark the package modified.
    f.page_package()->modified = false;
    f.select_and_bind(f.text_panel, ref);

    EXPECT_TRUE(f.text_panel.bound());
    EXPECT_EQ(f.text_panel.size(), 18);
    EXPECT_EQ(f.text->options.font.face(), "Face");
    EXPECT_EQ(f.text->options.text_color, 0x112233u);
    EXPECT_EQ(f.text->options.background_color, 0x445566u);
    EXPECT_EQ(f.text->options.opacity, 72);
    EXPECT_EQ(f.text->options.shape, memo::TextBoxObject::kBalloon);
    EXPECT_TRUE(f.host.undo.empty());
    EXPECT_FALSE(f.page_package()->modified);
}

TEST(PropertyPanel, EachEditOfABoundObjectIsOneUndoRecordAndUndoTakesItBack) {
    PanelFixture f;
    const layer::ObjectRef ref = f.add(kPage, text_box());
    f.select_and_bind(f.text_panel, ref);
    // The clock is set so the edited object's time can be checked against 7000.
    f.now = 7000;

    f.text_panel.set_size(36);
    f.text_panel.Changed();
    // Size 36 is stored as height −48.
    EXPECT_EQ(f.stored_box(ref).font.height, -48);
    EXPECT_EQ(f.host.undo.size(), 1u);
    EXPECT_EQ(f.host.undo.top().kind, layer::UndoRecord::Kind::Modified);
    EXPECT_TRUE(f.page_package()->modified);
    EXPECT_EQ(f.stored_box(ref).time(), 7000);

    f.text->options.background_color = 0x00FF00;
    f.text_panel.Changed();
    EXPECT_EQ(f.stored_box(ref).background_color, 0x00FF00u);
    EXPECT_EQ(f.host.undo.size(), 2u);

    // Undo runs in reverse: the colour change is taken back first, then the size.
    f.host.undo.undo(f.store);
    EXPECT_EQ(f.stored_box(ref).background_color, 0x445566u);
    EXPECT_EQ(f.stored_box(ref).font.height, -48) << "one undo takes back one edit";
    f.host.undo.undo(f.store);
    EXPECT_EQ(f.stored_box(ref).font.height, -24);
}

TEST(PropertyPanel, WithoutABoundObjectEditsOnlyChangeTheToolsNextObject) {
    PanelFixture f;
    const layer::ObjectRef ref = f.add(kPage, text_box());
    // Unbound, size 9 lands only in the tool options, as height −12.
    f.text_panel.set_size(9);
    f.text_panel.Changed();
    EXPECT_EQ(f.text->options.font.height, -12);
    EXPECT_EQ(f.stored_box(ref).font.height, -24);
    EXPECT_TRUE(f.host.undo.empty());

    // After unbinding, the values stay and edits no longer reach the object.
    f.select_and_bind(f.text_panel, ref);
    // Detach keeps the values loaded from the box, so −24 replaces the earlier −12.
    f.text_panel.Detach();
    EXPECT_EQ(f.text->options.font.height, -24);
    f.text->options.text_color = 0xFFFFFF;
    f.text_panel.Changed();
    EXPECT_EQ(f.stored_box(ref).text_color, 0x112233u);
    EXPECT_TRUE(f.host.undo.empty());
}

TEST(PropertyPanel, OnlyObjectsOfThePanelsKindAreBound) {
    PanelFixture f;
    const layer::ObjectRef box = f.add(kPage, text_box());
    auto stroke = std::make_unique<memo::StrokeObject>();
    stroke->points = {{0, 0}, {10, 10}};
    const layer::ObjectRef line = f.add(kPage, std::move(stroke));
    auto effect = std::make_unique<memo::EffectObject>();
    effect->set_rect({300, 300, 400, 400});
    effect->operation = memo::EffectObject::kMosaic;
    const layer::ObjectRef area = f.add(kPage, std::move(effect));

    // A refused Attach must leave the tool options untouched, checked here through the line
    // colour.
    const std::uint32_t colour = f.primitive->options.line_color;
    EXPECT_FALSE(f.shape_panel.Attach(f.layer, box));
    EXPECT_FALSE(f.text_panel.Attach(f.layer, line));
    EXPECT_EQ(f.primitive->options.line_color, colour);
    ASSERT_TRUE(f.effect_panel.Attach(f.layer, area));
    // The effect panel is bound, so the new operation reaches the stored object.
    f.effect->options.operation = 3;
    f.effect_panel.Changed();
    EXPECT_EQ(static_cast<const memo::EffectObject&>(*f.page_package()->find_by_id(area.id)).operation, 3);
}

TEST(PropertyPanel, ALockedObjectOfAnotherUserIsNotChangedAndAGoneObjectUnbinds) {
    PanelFixture f;
    auto shape = box({0, 0, 50, 50});
    shape->set_owner("other");
    const layer::ObjectRef ref = f.add(kPage, std::move(shape));
    ASSERT_TRUE(f.shape_panel.Attach(f.layer, ref));
    // The lock is set after attaching, so the write is refused when Changed runs, not at Attach.
    f.page_package()->find_by_id(ref.id)->set_locked(true);
    f.primitive->options.width = 8;
    f.shape_panel.Changed();
    EXPECT_NE(static_cast<const memo::PrimitiveObject&>(*f.page_package()->find_by_id(ref.id)).width, 8);
    EXPECT_TRUE(f.host.undo.empty());

    // Once the object is removed, Changed drops the binding and records nothing.
    f.page_package()->remove_object(f.page_package()->find_by_id(ref.id));
    f.shape_panel.Changed();
    EXPECT_FALSE(f.shape_panel.bound());
    EXPECT_TRUE(f.host.undo.empty());
}

TEST(ObjectProperties, ALockChangeIsAModificationWithoutAnUndoRecord) {
    PanelFixture f;
    const layer::ObjectRef ref = f.add(kPage, text_box());
    // The package starts unmodified at time 1000, so each effect of set_lock can be seen.
    f.page_package()->modified = false;
    f.page_package()->time = 1000;
    const std::uint64_t revision = f.page_package()->revision;
    f.now = 9000;

    // A lock change stamps both the object and the package with the current time and raises the
    // revision, yet adds no undo record.
    EXPECT_TRUE(layer::object_properties::set_lock(f.layer, ref, true));
    EXPECT_TRUE(f.page_package()->find_by_id(ref.id)->locked());
    EXPECT_EQ(f.page_package()->find_by_id(ref.id)->time(), 9000);
    EXPECT_EQ(f.page_package()->time, 9000);
    EXPECT_TRUE(f.page_package()->modified);
    EXPECT_GT(f.page_package()->revision, revision);
    EXPECT_TRUE(f.host.undo.empty());

    // The same lock again changes nothing.
    f.page_package()->modified = false;
    // set_lock returns false when the lock already has the requested state.
    EXPECT_FALSE(layer::object_properties::set_lock(f.layer, ref, true));
    EXPECT_FALSE(f.page_package()->modified);
}

TEST(ObjectProperties, OnlyTheAuthorMayChangeTheLock) {
    PanelFixture f;
    auto other = text_box();
    other->set_owner("other");
    const layer::ObjectRef ref = f.add(kPage, std::move(other));
    // The owner "other" is not the given user "me", so set_lock is refused and the object stays
    // unlocked.
    EXPECT_FALSE(layer::object_properties::may_change_lock(*f.page_package()->find_by_id(ref.id), "me"));
    EXPECT_FALSE(layer::object_properties::set_lock(f.layer, ref, true));
    EXPECT_FALSE(f.page_package()->find_by_id(ref.id)->locked());
}

TEST(ObjectProperties, TypeNamesAndDate) {
    EXPECT_STREQ(layer::object_properties::type_name(memo::kStroke), "Stroke");
    EXPECT_STREQ(layer::object_properties::type_name(memo::kEffect), "Effect");
    // An unrecognised type code falls back to "Unknown".
    EXPECT_STREQ(layer::object_properties::type_name(99), "Unknown");
    // Noon UTC stays on the same day in every time zone within twelve hours.
    EXPECT_EQ(layer::object_properties::date_text(1700049600), "2023/11/15");
}

}  // namespace
