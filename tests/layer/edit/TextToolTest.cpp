/*
 * Tests the text tool against FakeToolServices, whose editor stays open until the test calls
 * answer_editor. A drag asks for an editor over the new box, and only a confirmed answer creates a
 * TextBoxObject and switches to Select mode; a cancel leaves nothing. Leaving the mode confirms
 * the open editor. A double click on an existing box selects and edits it with a Modified undo
 * record, while another user's locked box opens nothing.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "foundation/util/ShiftJis.h"
#include "memo/TextBoxObject.h"

using namespace layer_testing;

namespace {

TEST(TextTool, ADragOpensTheEditorOverTheBoxAndConfirmingMakesTheBox) {
    ToolFixture f;
    // Here the page lies 100 below the client origin: the client drag (100, 100)-(300, 200)
    // becomes the page box (100, 200)-(300, 300), while the editor rectangle stays in client
    // coordinates.
    f.view.top = document(1, kPage, {0, 0, 800, 600}, {0, 100});
    f.use(EditMode::Text);
    f.drag({{100, 100}, {300, 200}});
    ASSERT_EQ(f.services.edits.size(), 1u);
    // The box's body in client coordinates, shrunk by 7, 10, 7 and 2.
    EXPECT_EQ(f.services.edits[0].client_rect, (memo::Rect{107, 110, 293, 198}));
    EXPECT_EQ(f.services.edits[0].text, "");
    EXPECT_EQ(f.services.edits[0].font.height, -16);
    EXPECT_EQ(f.object_count(), 0u) << "nothing before the text is confirmed";
    EXPECT_EQ(f.modes.mode(), EditMode::Text);

    // The expected text below shows the stored encoding. The Japanese stays as Shift JIS, the
    // Korean becomes numeric character references, the newline becomes \r\n, and the literal "&"
    // becomes "&#38;" so "&#1;" is not read back as a reference.
    f.services.answer_editor("日本語\n한국어 &#1;");
    ASSERT_EQ(f.object_count(), 1u);
    const memo::TextBoxObject& box = f.object_as<memo::TextBoxObject>(0);
    EXPECT_EQ(box.rect(), (memo::Rect{100, 200, 300, 300}));
    EXPECT_EQ(box.text, tarn::to_sjis("日本語") + "\r\n&#54620;&#44397;&#50612; &#38;#1;");
    EXPECT_EQ(box.background_color, 0xC8FFC8u);
    EXPECT_EQ(box.opacity, 218);
    EXPECT_EQ(box.owner(), "me");
    // The tool's switch_mode reaches the fixture's use() through on_switch, so the mode really
    // changes.
    EXPECT_EQ(f.modes.mode(), EditMode::Select);
    EXPECT_EQ(f.host.undo.size(), 1u);
}

TEST(TextTool, CancellingTheEditorMakesNothing) {
    ToolFixture f;
    f.use(EditMode::Text);
    f.drag({{100, 100}, {300, 200}});
    f.services.answer_editor(std::nullopt);
    EXPECT_EQ(f.object_count(), 0u);
    EXPECT_EQ(f.modes.mode(), EditMode::Text);
    EXPECT_TRUE(f.host.undo.empty());
}

TEST(TextTool, LeavingTheModeConfirmsTheTextAndKeepsTheNewMode) {
    ToolFixture f;
    f.services.confirm_on_finish = true;
    // With confirm_on_finish the fake answers "kept" inside finish_text_edit, before the mode
    // switch returns.
    f.services.finish_text = "kept";
    f.use(EditMode::Text);
    f.drag({{100, 100}, {300, 200}});
    f.use(EditMode::Freehand);
    EXPECT_EQ(f.services.finished, 1) << "the editor is asked to close as confirmed";
    // In its package by then: a closing program saves right after.
    ASSERT_EQ(f.object_count(), 1u);
    EXPECT_EQ(f.object_as<memo::TextBoxObject>(0).text, "kept");
    EXPECT_EQ(f.modes.mode(), EditMode::Freehand);
}

TEST(TextTool, ADoubleClickOnABoxSelectsItAndEditsItsTextWithUndo) {
    ToolFixture f;
    auto existing = std::make_unique<memo::TextBoxObject>();
    existing->set_rect({100, 100, 300, 200});
    existing->text = "old\r\nline";
    const layer::ObjectRef ref = f.add(kPage, std::move(existing));
    f.use(EditMode::Text);
    f.press({150, 150});
    f.release({150, 150});  // the first click: a drag too small for a box
    f.double_click({150, 150});
    EXPECT_EQ(f.modes.mode(), EditMode::Select);
    EXPECT_EQ(f.layer.selected(), ref);
    ASSERT_EQ(f.services.edits.size(), 1u);
    // The stored \r\n reaches the editor as \n.
    EXPECT_EQ(f.services.edits[0].text, "old\nline");

    f.services.answer_editor("new");
    EXPECT_EQ(f.object_as<memo::TextBoxObject>(0).text, "new");
    EXPECT_TRUE(f.page_package()->modified);
    ASSERT_EQ(f.host.undo.size(), 1u);
    // Undo puts back the old text with its \r\n.
    EXPECT_EQ(f.host.undo.top().kind, layer::UndoRecord::Kind::Modified);
    f.host.undo.undo(f.store);
    EXPECT_EQ(f.object_as<memo::TextBoxObject>(0).text, "old\r\nline");
}

TEST(TextTool, ADoubleClickOnAnotherUsersLockedBoxOpensNothing) {
    ToolFixture f;
    auto locked = std::make_unique<memo::TextBoxObject>();
    locked->set_rect({100, 100, 300, 200});
    f.add(kPage, locked_by_other(std::move(locked)));
    f.use(EditMode::Text);
    // No editor opens for the locked box, and the mode stays Text rather than moving to Select.
    f.double_click({150, 150});
    EXPECT_TRUE(f.services.edits.empty());
    EXPECT_EQ(f.modes.mode(), EditMode::Text);
}

}  // namespace
