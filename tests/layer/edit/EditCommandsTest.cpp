/*
 * Tests the edit commands and photo insertion by running them against a ToolFixture that is also
 * the commands' host, so page commands, the pointer, the clipboard and the active layer all come
 * from fields the test sets. A test arranges the mode, a selection or area, and what the fake
 * system clipboard and the program's own memo clipboard hold. It then runs a command and checks
 * the page package's objects, the undo stack, the clipboard and the mode. Each case of a table
 * builds a fresh fixture, so no state leaks between rows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ToolFixture.h"
#include "foundation/image/PngCodec.h"
#include "foundation/stream/MemoryStream.h"
#include "layer/edit/EditCommands.h"
#include "layer/edit/LockRule.h"
#include "layer/edit/PhotoInsertion.h"
#include "memo/OpaqueObject.h"
#include "memo/PhotoObject.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;
using layer::EditCommand;

namespace {

// A system clipboard kept in plain fields. A put replaces everything at once and clears the text
// flag, so a later paste sees only what was last put.
class FakeClipboard : public layer::SystemClipboard {
public:
    // Bytes in the program's own form; empty means the clipboard holds no memo.
    std::optional<std::string> memo_bytes;
    std::optional<tarn::RasterImage> picture_pixels;
    // Only a flag, since the commands test whether text is there but never read it.
    bool text = false;

    bool has_memo() const override { return memo_bytes.has_value(); }
    bool has_picture() const override { return picture_pixels.has_value(); }
    bool has_text() const override { return text; }
    std::optional<std::string> memo() override { return memo_bytes; }
    std::optional<tarn::RasterImage> picture() override { return picture_pixels; }
    // Keeps the picture beside the bytes, so other programs can still paste something when our
    // form is stored.
    void put_memo(std::string bytes, tarn::RasterImage picture) override {
        memo_bytes = std::move(bytes);
        picture_pixels = std::move(picture);
        text = false;
    }
    // Drops any memo bytes, so a picture put here is never taken for an object of ours.
    void put_picture(tarn::RasterImage picture) override {
        memo_bytes.reset();
        picture_pixels = std::move(picture);
        text = false;
    }
};

// The fixture is its own host: EditCommands asks it for the layer, tool, clipboard and pointer,
// and hands page-level commands back to it.
struct Commands : ToolFixture, layer::EditCommandsHost {
    FakeClipboard clipboard_;
    // Commands the layer passed to the page, in order; Browse mode sends Undo, Cut, Copy and Paste
    // here.
    std::vector<EditCommand> page_commands;
    // The cast selects the EditCommandsHost base, so the commands talk to this fixture through
    // that interface.
    layer::EditCommands commands{static_cast<layer::EditCommandsHost&>(*this), painter};

    layer::PageLayer* active_layer() override { return &layer; }
    layer::DrawTool* current_tool() const override { return modes.current_tool(); }
    void page_command(EditCommand command) override { page_commands.push_back(command); }
    layer::SystemClipboard& clipboard() override { return clipboard_; }
    layer::ToolServices& tool_services() override { return services; }
    // With no pointer, a paste centres on the view; with one inside the page it lands under the
    // pointer.
    std::optional<memo::Point> pointer() const override { return pointer_at; }
    std::optional<memo::Point> pointer_at;

    // Press and release at one point; in Select mode this selects the object under it.
    void click(memo::Point p) {
        press(p);
        release(p);
    }
};

// A two-pixel stroke through the given page points.
std::unique_ptr<memo::StrokeObject> stroke(std::vector<memo::Point> points) {
    auto s = std::make_unique<memo::StrokeObject>();
    s->points = std::move(points);
    s->width = 2;
    return s;
}

// Rows show that Browse always enables Copy, Cut and Undo and enables Paste only for text. Select
// enables Paste for a picture or a stored memo object but not for text alone. A selection enables
// Copy, Cut and Delete, and an area enables only Copy. Undo stays off in Select, since nothing has
// been recorded yet.
TEST(EditCommands, TheEnableTable) {
    struct Case {
        EditMode mode;
        bool selected;
        bool area;
        bool picture, text, memo_object;
        bool copy, cut, del, paste, undo;
    } cases[] = {
        // mode              sel    area   pic    text   memo   copy   cut    del    paste  undo
        {EditMode::Browse, false, false, false, false, false, true, true, false, false, true},
        {EditMode::Browse, false, false, false, true, false, true, true, false, true, true},
        {EditMode::Select, false, false, false, true, false, false, false, false, false, false},
        {EditMode::Select, false, false, true, false, false, false, false, false, true, false},
        {EditMode::Select, false, false, false, false, true, false, false, false, true, false},
        {EditMode::Select, true, false, false, false, false, true, true, true, false, false},
        {EditMode::Select, false, true, false, false, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        Commands f;
        const layer::ObjectRef ref = f.add(kPage, box({100, 100, 200, 200}));
        // Browse is skipped because it is the mode a new fixture starts in.
        if (c.mode != EditMode::Browse) f.use(c.mode);
        if (c.selected) f.layer.Select(ref);
        if (c.area) f.layer.set_selected_area(kPage, {300, 300, 400, 400});
        if (c.picture) f.clipboard_.picture_pixels = tarn::RasterImage(2, 2);
        f.clipboard_.text = c.text;
        // The program's own slot is separate from the fake system clipboard, so a stored object
        // leaves clipboard_ untouched.
        if (c.memo_object) f.commands.memo_clipboard().store(*box({0, 0, 1, 1}));
        // The label names the failing row in each expectation.
        const std::string row = std::string(layer::mode_name(c.mode)) + (c.selected ? " selected" : "") +
                                (c.area ? " area" : "") + (c.picture ? " picture" : "") + (c.text ? " text" : "") +
                                (c.memo_object ? " memo" : "");
        EXPECT_EQ(f.commands.enabled(EditCommand::Copy), c.copy) << row;
        EXPECT_EQ(f.commands.enabled(EditCommand::Cut), c.cut) << row;
        EXPECT_EQ(f.commands.enabled(EditCommand::Delete), c.del) << row;
        EXPECT_EQ(f.commands.enabled(EditCommand::Paste), c.paste) << row;
        EXPECT_EQ(f.commands.enabled(EditCommand::Undo), c.undo) << row;
        // Clear is on in every row, whatever the mode, selection or clipboard.
        EXPECT_TRUE(f.commands.enabled(EditCommand::Clear)) << row;
    }
}

TEST(EditCommands, BrowsingHandsUndoCutCopyAndTextPasteToThePage) {
    Commands f;
    f.clipboard_.text = true;
    // The commands run in Browse mode, so none of them touches the layer.
    for (EditCommand command : {EditCommand::Undo, EditCommand::Cut, EditCommand::Copy, EditCommand::Paste})
        f.commands.run(command);
    EXPECT_EQ(f.page_commands,
              (std::vector<EditCommand>{EditCommand::Undo, EditCommand::Cut, EditCommand::Copy, EditCommand::Paste}));
    f.use(EditMode::Select);
    // In Select mode, text-only clipboard content is neither pasted nor passed on.
    f.commands.paste();  // text in a tool mode: nothing
    EXPECT_EQ(f.page_commands.size(), 4u);
    EXPECT_EQ(f.object_count(), 0u);
}

TEST(EditCommands, CutThenPasteGivesANewObjectOfTheUsersCentredOnTheFrame) {
    Commands f;
    const layer::ObjectRef ref = f.add(kPage, stroke({{100, 100}, {140, 120}}));
    // The stroke is owned by the host's user, so Select mode lets it be cut.
    f.page_package()->find_by_id(ref.id)->set_owner("me");
    f.use(EditMode::Select);
    f.click({120, 110});
    ASSERT_EQ(f.layer.selected(), ref);
    // Cut removes the object, puts our bytes and a picture on the clipboard, and records one undo
    // step.
    f.commands.cut();
    EXPECT_EQ(f.object_count(), 0u);
    ASSERT_TRUE(f.clipboard_.memo_bytes);
    EXPECT_TRUE(f.clipboard_.picture_pixels && !f.clipboard_.picture_pixels->empty())
        << "other programs get a picture of it";
    ASSERT_EQ(f.host.undo.size(), 1u);

    // The pasted copy is stamped with the clock at paste time.
    f.now = 8000;
    f.commands.paste();
    // The paste moves the stroke by (280, 190): its centre (120, 110) goes to (400, 300), so (100,
    // 100) becomes (380, 290).
    ASSERT_EQ(f.object_count(), 1u);
    const auto& pasted = static_cast<const memo::StrokeObject&>(*f.object(0));
    EXPECT_NE(pasted.id(), ref.id);
    EXPECT_EQ(pasted.time(), 8000);
    // The frame is 800 x 600: the stroke's centre (120, 110) moves to (400, 300).
    EXPECT_EQ(pasted.points, (std::vector<memo::Point>{{380, 290}, {420, 310}}));
    EXPECT_EQ(f.host.undo.size(), 1u) << "a paste records no undo step";
    EXPECT_EQ(f.modes.mode(), EditMode::Select);

    // Each paste makes an object with its own id from the same bytes.
    f.commands.paste();  // a second paste is another object again
    ASSERT_EQ(f.object_count(), 2u);
    EXPECT_NE(f.object(1)->id(), pasted.id());
}

// Cut on a page scrolled far down and pasted: the object lands where the user looks.
TEST(EditCommands, PasteLandsInTheVisiblePartOfThePage) {
    // The view is 800 x 600 and scrolled down 2500, so its middle, client (400, 300), is page
    // (400, 2800).
    struct Case {
        memo::Point scroll;
        std::optional<memo::Point> pointer;
        memo::Point centre;  // page point of the pasted stroke's centre
    } cases[] = {
        {{0, 2500}, std::nullopt, {400, 2800}},  // the middle of the view
        {{0, 2500}, memo::Point{100, 50}, {100, 2550}},  // under the pointer
        {{30, 2500}, memo::Point{900, 50}, {430, 2800}},  // a pointer beside the page does not count
    };
    for (const Case& c : cases) {
        Commands f;
        f.view.top = document(1, kPage, {0, 0, 800, 600}, c.scroll);
        f.pointer_at = c.pointer;
        f.use(EditMode::Select);
        f.commands.memo_clipboard().store(*stroke({{0, 0}, {40, 20}}));
        f.commands.paste();
        ASSERT_EQ(f.object_count(), 1u);
        const memo::Rect bounds = f.object(0)->GetBounds();
        // The centre is the integer midpoint of the pasted object's bounds.
        EXPECT_EQ((memo::Point{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2}), c.centre)
            << c.scroll.y;
    }
}

// Each row removes the winning source of the row above it. Text wins over the memo slot but pastes
// nothing in a tool mode. With no source at all, nothing happens either.
TEST(EditCommands, PasteTakesOurObjectThenAPictureThenTextThenTheMemoClipboard) {
    struct Case {
        bool memo, picture, text, slot;
        std::uint32_t expected;  // the kind pasted, 0 for nothing
    } cases[] = {
        {true, true, true, true, memo::kPrimitive},  // our form wins over its own picture
        {false, true, true, true, memo::kPhoto},
        {false, false, true, true, 0},  // text in a tool mode: nothing
        {false, false, false, true, memo::kStroke},
        {false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        Commands f;
        f.use(EditMode::Select);
        // Bytes of a box in our form: a successful paste gives a primitive.
        if (c.memo) f.clipboard_.memo_bytes = layer::MemoClipboard::to_bytes(*box({0, 0, 10, 10}));
        // A picture alone becomes a photo object.
        if (c.picture) f.clipboard_.picture_pixels = tarn::RasterImage(40, 20);
        f.clipboard_.text = c.text;
        // The slot holds a stroke, the last fallback.
        if (c.slot) f.commands.memo_clipboard().store(*stroke({{0, 0}, {5, 5}}));
        f.commands.paste();
        const std::string row = std::string(c.memo ? "memo " : "") + (c.picture ? "picture " : "") +
                                (c.text ? "text " : "") + (c.slot ? "slot" : "");
        if (c.expected == 0) {
            EXPECT_EQ(f.object_count(), 0u) << row;
            continue;
        }
        ASSERT_EQ(f.object_count(), 1u) << row;
        EXPECT_EQ(f.object(0)->TypeId(), c.expected) << row;
        // Whatever the source, the pasted object belongs to the host's user and marks the package
        // modified.
        EXPECT_EQ(f.object(0)->owner(), "me") << row;
        EXPECT_TRUE(f.page_package()->modified) << row;
    }
}

// A picture pasted while browsing becomes a photo and switches the layer to Select with the photo
// selected. No undo step is recorded.
TEST(EditCommands, APastedPictureIsACentredSelectedPhotoInSelectMode) {
    Commands f;
    f.view.top = document(1, kPage, {0, 0, 800, 600}, {0, 1000});
    f.clipboard_.picture_pixels = tarn::RasterImage(41, 21);
    // The fixture's clock reads 5000 here, the time the photo is stamped with.
    f.commands.paste();  // browsing: a picture is pasted as a memo as well
    ASSERT_EQ(f.object_count(), 1u);
    const auto& photo = static_cast<const memo::PhotoObject&>(*f.object(0));
    // In the middle of what the scrolled view shows.
    EXPECT_EQ(photo.rect(), (memo::Rect{380, 1290, 421, 1311}));
    EXPECT_EQ(photo.time(), 5000);
    EXPECT_FALSE(photo.picture.empty());
    EXPECT_EQ(f.modes.mode(), EditMode::Select);
    EXPECT_EQ(f.layer.selected(), (layer::ObjectRef{f.page_package()->address, photo.id()}));
    EXPECT_TRUE(f.host.undo.empty());
}

// Bytes that do not give an object of a drawable kind must not even create a page package.
TEST(EditCommands, APasteOfAnythingElseInOurFormChangesNothing) {
    // Cut short, empty, junk, and an object of a kind this program cannot draw.
    for (std::string bytes : {std::string("junk"), std::string(), layer::MemoClipboard::to_bytes(*box({0, 0, 1, 1})).substr(0, 20),
                              layer::MemoClipboard::to_bytes(memo::OpaqueObject(77))}) {
        Commands f;
        f.use(EditMode::Select);
        f.clipboard_.memo_bytes = bytes;
        f.commands.paste();
        // A null package shows that no empty package was created that would later be committed.
        EXPECT_EQ(f.page_package(), nullptr);
    }
}

// The box is locked by another user; Cut and Delete each report the lock once and change nothing.
TEST(EditCommands, CutAndDeleteRefuseAnotherUsersLockedObject) {
    Commands f;
    f.add(kPage, locked_by_other(box({100, 100, 200, 200})));
    f.use(EditMode::Select);
    f.click({150, 150});
    f.commands.cut();
    f.commands.Delete();
    EXPECT_EQ(f.services.messages, (std::vector<std::string>{layer::kLockedObjectMessage, layer::kLockedObjectMessage}));
    EXPECT_EQ(f.object_count(), 1u);
    // A refused cut leaves the clipboard empty too.
    EXPECT_FALSE(f.clipboard_.memo_bytes);
}

// Clear asks kClearQuestion first. A no keeps the object and records nothing. A yes removes it,
// marks the package modified and applies a layout with width 0. A later undo brings the object
// back.
TEST(EditCommands, ClearAsksFirstAndNoKeepsEverything) {
    Commands f;
    f.add(kPage, box({100, 100, 200, 200}));
    f.services.answer = false;
    f.commands.clear();
    EXPECT_EQ(f.services.questions, std::vector<std::string>{layer::kClearQuestion});
    EXPECT_EQ(f.object_count(), 1u);
    EXPECT_TRUE(f.host.undo.empty());

    f.services.answer = true;
    // Emptied so the check below sees only the layout Clear applied.
    f.host.layouts.clear();
    f.commands.clear();
    EXPECT_EQ(f.object_count(), 0u);
    EXPECT_TRUE(f.page_package()->modified);
    ASSERT_FALSE(f.host.layouts.empty());
    EXPECT_EQ(f.host.layouts.back().width, 0) << "the page's width is free again";
    // Undo works here only in Select mode, since Browse hands it to the page.
    f.use(EditMode::Select);
    f.commands.undo();
    EXPECT_EQ(f.object_count(), 1u);
}

// Clear removes the user's object and the unlocked box. Another user's locked box stays, and so
// does an object of a kind the program cannot draw. One undo restores the whole saved package.
TEST(EditCommands, ClearKeepsOtherUsersLockedObjectsAndOneUndoRestoresThePage) {
    Commands f;
    const layer::ObjectRef mine = f.add(kPage, box({0, 0, 10, 10}));
    const layer::ObjectRef theirs = f.add(kPage, locked_by_other(box({20, 20, 30, 30})));
    const layer::ObjectRef unlocked = f.add(kPage, box({40, 40, 50, 50}));
    // An object of an unknown kind stays with the locked one: it leaves only with the whole memo.
    f.page_package()->add_object(std::make_unique<memo::OpaqueObject>(77));
    f.use(EditMode::Select);
    f.commands.clear();
    ASSERT_EQ(f.object_count(), 2u);
    EXPECT_EQ(f.object(0)->id(), theirs.id);
    EXPECT_FALSE(f.object(1)->known_kind());
    ASSERT_EQ(f.host.undo.size(), 1u) << "one command, one undo record";

    // Undo puts back the package as saved before Clear, so the two kept objects return to their
    // old places among the four.
    f.commands.undo();  // the saved package, whole
    EXPECT_EQ(f.object_count(), 4u);
    EXPECT_NE(f.page_package()->find_by_id(mine.id), nullptr);
    EXPECT_NE(f.page_package()->find_by_id(unlocked.id), nullptr);
    EXPECT_EQ(f.object(1)->id(), theirs.id) << "in its saved order";
    EXPECT_TRUE(f.host.undo.empty());
    EXPECT_FALSE(f.commands.enabled(EditCommand::Undo));
}

// Two freehand drags make two strokes, and deleting the one clicked at (30, 30) adds a third undo
// record. Three undos then take the changes back newest first, and the selection goes with the
// deleted stroke's return.
TEST(EditCommands, UndoTakesBackTheTabsChangesOneByOne) {
    Commands f;
    f.use(EditMode::Freehand);
    f.drag({{10, 10}, {50, 50}});
    f.drag({{10, 100}, {50, 150}});
    f.use(EditMode::Select);
    f.click({30, 30});
    f.commands.Delete();
    ASSERT_EQ(f.object_count(), 1u);
    // Undo 1 brings the deleted stroke back (2), and the next two remove the drawn strokes in
    // turn.
    for (std::size_t expected : {2u, 1u, 0u}) {
        f.commands.undo();
        EXPECT_EQ(f.object_count(), expected);
    }
    EXPECT_FALSE(f.layer.selected());
}

TEST(EditCommands, CopyingAnAreaPutsThePageWithItsMemosOnTheClipboard) {
    Commands f;
    // Scrolled down 100, client y + 100 is page y.
    f.view.top = document(1, kPage, {0, 0, 800, 600}, {0, 100});
    auto shape = box({110, 210, 130, 230});
    // The box covers page (110, 210) to (130, 230), inside the area selected below.
    shape->fill_color = 0x0000FF;
    shape->line_color = 0x0000FF;
    shape->opacity = 255;
    f.add(kPage, std::move(shape));
    // The page as shown (client coordinates) and as a whole: white, with a marker pixel.
    f.view.bare = tarn::RasterImage(800, 600);
    f.view.whole_document = tarn::RasterImage(800, 3000);
    for (tarn::RasterImage* page : {&f.view.bare, &f.view.whole_document})
        for (std::int32_t y = 0; y < page->height(); ++y)
            for (std::int32_t x = 0; x < page->width(); ++x) std::memset(page->pixel(x, y), 0xFF, 4);
    // Client (100, 100) of the bare view is page (100, 200), the area's top left. The
    // whole-document image is in page coordinates, so its marker sits at (100, 200).
    f.view.bare.pixel(100, 100)[1] = 0;      // page (100, 200) on screen
    f.view.whole_document.pixel(100, 200)[1] = 0;

    f.use(EditMode::Select);
    // The drag selects an area rather than an object, since it starts on empty page.
    f.drag({{100, 100}, {150, 150}});  // page (100, 200) - (150, 250), on screen
    ASSERT_EQ(f.layer.selected_area(), (memo::Rect{100, 200, 150, 250}));
    f.commands.copy();
    ASSERT_TRUE(f.clipboard_.picture_pixels);
    tarn::RasterImage& picture = *f.clipboard_.picture_pixels;
    // The area is 150 - 100 = 50 pixels both ways.
    ASSERT_EQ(picture.width(), 50);
    ASSERT_EQ(picture.height(), 50);
    EXPECT_EQ(picture.pixel(0, 0)[1], 0) << "the page's own pixel";
    // Picture pixel (20, 20) is page (120, 220), inside the box drawn over the page.
    EXPECT_EQ(picture.pixel(20, 20)[2], 0xFF) << "the memo over it (red)";
    EXPECT_LE(picture.pixel(20, 20)[0], 2);
    // The area fits on screen, so the shown page is enough and the whole document is never asked
    // for.
    EXPECT_EQ(f.view.document_snapshots, 0);

    // The screen shows page y 100 to 700, so a bottom of 900 needs the whole-document snapshot;
    // the picture is 900 - 200 = 700 high.
    f.layer.set_selected_area(kPage, {100, 200, 150, 900});  // reaches below the screen
    f.commands.copy();
    EXPECT_EQ(f.view.document_snapshots, 1);
    ASSERT_EQ(f.clipboard_.picture_pixels->height(), 700);
    EXPECT_EQ(f.clipboard_.picture_pixels->pixel(0, 0)[1], 0);
}

// A dropped file is judged by its extension, regardless of letter case, and then by whether it
// decodes. The drop point must lie in the content, not on the scroll bar. An accepted picture
// keeps its pixel size with its top left at the dropped point.
TEST(PhotoInsertion, ADroppedPictureLandsAtThePointAtItsSize) {
    Commands f;
    f.view.top = document(1, kPage, {0, 0, 800, 600}, {0, 100});
    tarn::RasterImage image(30, 20);
    tarn::MemoryStream png;
    tarn::PngCodec codec(image, true);
    ASSERT_TRUE(codec.encode(png));
    const std::string picture = f.dir.file("shot.PnG");
    testing_support::write_file_bytes(picture, std::string(png.bytes()));
    testing_support::write_file_bytes(f.dir.file("broken.png"), "not a picture");

    // notes.txt is never written; the extension alone rejects it.
    EXPECT_EQ(layer::insert_photo_from_file(f.layer, f.dir.file("notes.txt"), {50, 50}), layer::FileDrop::NotAPicture);
    EXPECT_EQ(layer::insert_photo_from_file(f.layer, f.dir.file("broken.png"), {50, 50}), layer::FileDrop::Unreadable);
    // x = 805 is past the 800-wide content, on the 15-pixel scroll bar.
    EXPECT_EQ(layer::insert_photo_from_file(f.layer, picture, {805, 50}), layer::FileDrop::Ignored)
        << "a scroll bar is no place for it";
    EXPECT_EQ(layer::insert_photo_from_file(f.layer, picture, {50, 60}), layer::FileDrop::Inserted);
    ASSERT_EQ(f.object_count(), 1u);
    const auto& photo = static_cast<const memo::PhotoObject&>(*f.object(0));
    // Client (50, 60) under a scroll of 100 is page (50, 160), and the 30 x 20 picture extends
    // from there.
    EXPECT_EQ(photo.rect(), (memo::Rect{50, 160, 80, 180}));
    EXPECT_EQ(photo.picture.bytes(), std::string(png.bytes())) << "a PNG is kept as it came";
    // Unlike a paste, a dropped photo records an undo step.
    EXPECT_EQ(f.host.undo.size(), 1u);
}

}  // namespace
