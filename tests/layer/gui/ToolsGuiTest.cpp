// The drawing tools in the real program: strokes drawn with the mouse are stored in page
// coordinates, a text box takes Japanese text through its editor, undo takes a change back,
// cut and paste give an object back as a new one, the object menu's properties lock it, and
// printing the selection follows the selected area.
#include <gtest/gtest.h>

#include "LayerGuiFixture.h"
#include "browser/app/StartupDefaults.h"
#include "foundation/image/PngCodec.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/ShiftJis.h"
#include "memo/PhotoObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

using namespace layer_gui;

namespace {

const Colour kDragSource{255, 255, 0, 4};
const Colour kPicture{255, 0, 255, 4};
// A text box's default background (200, 255, 200) at opacity 218 over white.
const Colour kTextBox{208, 255, 208, 6};

// A green stroke of width 8 along page y 320 from x 300 to 400, by `owner` (Shift_JIS).
std::unique_ptr<memo::StrokeObject> green_stroke(const std::string& owner) {
    auto stroke = std::make_unique<memo::StrokeObject>();
    stroke->points = {{300, 320}, {400, 320}};
    stroke->width = 8;
    stroke->style = memo::StrokeObject::kSolid;
    stroke->color = 0x00C800;
    stroke->set_owner(owner);
    return stroke;
}

class ToolsGui : public LayerGui {};

TEST_F(ToolsGui, FreehandStrokesAreStoredInPageCoordinatesAlsoAfterScrollingAndUndoTakesOneBack) {
    write_page("tall.html", kMarkerPage, "body{height:4000px}");
    start("tall.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    switch_mode("freehand");

    drag_through({at(*marker, 300, 300), at(*marker, 330, 320), at(*marker, 360, 340)});
    const auto [x1, y1] = at(*marker, 300, 300);
    ASSERT_TRUE(wait_for_drawing({x1, y1, x1 + 60, y1 + 40}, true)) << "the stroke did not show";

    // The wheel scrolls the page in a tool mode too; the next stroke is placed on the page
    // where the marker is now.
    wheel_down_at(marker->left + 300, marker->top + 200, 2);
    // Scrolling is smooth: the marker must have stopped (two screens alike) before the page
    // positions are taken from it.
    std::optional<ScreenBox> scrolled;
    std::optional<ScreenBox> previous;
    ASSERT_TRUE(wait_for_screen(
        [&](const tarn::RasterImage& image) {
            previous = scrolled;
            scrolled = box_of(image, kMarker);
            return scrolled && scrolled->top < marker->top - 20 && previous == scrolled;
        },
        kChangeLimit));
    drag_through({at(*scrolled, 300, 400), at(*scrolled, 330, 420), at(*scrolled, 360, 440)});
    const auto [x2, y2] = at(*scrolled, 300, 400);
    ASSERT_TRUE(wait_for_drawing({x2, y2, x2 + 60, y2 + 40}, true));

    // A third stroke, then undo: it goes again.
    drag_through({at(*scrolled, 300, 500), at(*scrolled, 360, 540)});
    const auto [x3, y3] = at(*scrolled, 300, 500);
    const ScreenBox third{x3, y3, x3 + 60, y3 + 40};
    ASSERT_TRUE(wait_for_drawing(third, true));
    ASSERT_TRUE(wait_for_enabled("undo"));
    action("undo");
    EXPECT_TRUE(wait_for_drawing(third, false)) << "undo left the stroke on the page";

    switch_mode("browse");
    stop();
    const auto objects = stored_objects(address_of("tall.html"));
    ASSERT_EQ(objects.size(), 2u);
    const auto& first = static_cast<const memo::StrokeObject&>(*objects[0]);
    const auto& second = static_cast<const memo::StrokeObject&>(*objects[1]);
    ASSERT_GE(first.points.size(), 2u);
    ASSERT_GE(second.points.size(), 2u);
    EXPECT_EQ(first.points.front(), (memo::Point{300, 300}));
    EXPECT_EQ(first.points.back(), (memo::Point{360, 340}));
    EXPECT_EQ(second.points.front(), (memo::Point{300, 400}));
    EXPECT_EQ(second.points.back(), (memo::Point{360, 440}));
}

TEST_F(ToolsGui, ATextBoxTypedWithJapaneseTextIsStoredAndShown) {
    write_page("text.html", kMarkerPage);
    start("text.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    switch_mode("text");
    drag_through({at(*marker, 200, 400), at(*marker, 300, 440), at(*marker, 420, 480)});
    // The editor opens over the box in the box's colour.
    ASSERT_TRUE(wait_for_colour(Colour{200, 255, 200, 2}, kChangeLimit)) << "no editor";
    type_text("日本語のメモ");
    // A click beside the editor confirms the text: the box is made and select mode begins.
    const auto [outside_x, outside_y] = at(*marker, 600, 520);
    click_at(outside_x, outside_y);
    ASSERT_TRUE(wait_for_mode("select"));
    std::optional<ScreenBox> box;
    ASSERT_TRUE(wait_for_screen(
        [&](const tarn::RasterImage& image) {
            box = box_of(image, kTextBox);
            // The text is drawn in the box: dark pixels inside it.
            return box && box->width() >= 200 && gui_testing::count_inside(image, Colour{0, 0, 0, 80}, *box) > 50;
        },
        kChangeLimit))
        << "the box with its text was not shown";
    EXPECT_EQ(box->left, marker->left + 100);
    EXPECT_EQ(box->top, marker->top + 100);

    switch_mode("browse");
    stop();
    const auto objects = stored_objects(address_of("text.html"));
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0]->TypeId(), memo::kTextBox);
    const auto& text = static_cast<const memo::TextBoxObject&>(*objects[0]);
    EXPECT_EQ(text.text, tarn::to_sjis("日本語のメモ"));
    EXPECT_EQ(text.rect(), (memo::Rect{200, 400, 420, 480}));
}

TEST_F(ToolsGui, CutThenPasteGivesTheStrokeBackWithANewIdAndTheDeleteKeyDeletesIt) {
    write_page("cut.html", kMarkerPage);
    const memo::ObjectId original = store_object(address_of("cut.html"), green_stroke("someone"));
    start("cut.html");
    std::optional<ScreenBox> marker;
    std::optional<ScreenBox> memo;
    ASSERT_TRUE(wait_for_marker_and_memo(marker, memo, kStartLimit)) << pelko_->log();

    switch_mode("select");
    const auto [x, y] = at(*marker, 350, 320);
    click_at(x, y);
    ASSERT_TRUE(wait_for_enabled("cut")) << "the click did not select the stroke";
    action("cut");
    ASSERT_TRUE(wait_for_screen([](const tarn::RasterImage& image) { return !box_of(image, kMemo); }, kChangeLimit))
        << "cut left the stroke on the page";
    action("paste");
    std::optional<ScreenBox> pasted = wait_for_colour(kMemo, kChangeLimit);
    ASSERT_TRUE(pasted) << "paste did not bring it back";

    // Delete is a key of the layer that has the focus: select the pasted stroke, delete it
    // with the key, and undo that.
    click_at((pasted->left + pasted->right) / 2, (pasted->top + pasted->bottom) / 2);
    ASSERT_TRUE(wait_for_enabled("delete"));
    EXPECT_EQ(std::system("xdotool key Delete"), 0);
    ASSERT_TRUE(wait_for_screen([](const tarn::RasterImage& image) { return !box_of(image, kMemo); }, kChangeLimit))
        << "the Delete key did not delete the selected stroke";
    ASSERT_TRUE(wait_for_enabled("undo"));
    action("undo");
    EXPECT_TRUE(wait_for_colour(kMemo, kChangeLimit)) << "undo did not bring it back";

    switch_mode("browse");
    stop();
    const auto objects = stored_objects(address_of("cut.html"));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->TypeId(), memo::kStroke);
    EXPECT_NE(objects[0]->id(), original);
    EXPECT_NE(objects[0]->owner(), "someone");
    EXPECT_EQ(static_cast<const memo::StrokeObject&>(*objects[0]).points.size(), 2u);
}

TEST_F(ToolsGui, PrintingTheSelectionIsOfferedOnlyWhileAnAreaIsSelected) {
    write_page("area.html", kMarkerPage);
    start("area.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    switch_mode("select");
    EXPECT_TRUE(wait_for_enabled("print-selection", false));

    // Dragged from the lower right to the upper left: the area counts all the same.
    drag_through({at(*marker, 400, 500), at(*marker, 350, 450), at(*marker, 300, 400)});
    EXPECT_TRUE(wait_for_enabled("print-selection")) << "the dragged area did not enable it";
    // A click leaves an area without width or height: nothing to print.
    const auto [x, y] = at(*marker, 250, 350);
    click_at(x, y);
    EXPECT_TRUE(wait_for_enabled("print-selection", false)) << "a click left it enabled";
    drag_through({at(*marker, 300, 400), at(*marker, 350, 450), at(*marker, 400, 500)});
    EXPECT_TRUE(wait_for_enabled("print-selection"));
    // Browse mode has no selection.
    switch_mode("browse");
    EXPECT_TRUE(wait_for_enabled("print-selection", false)) << "the selection outlived the select mode";
}

TEST_F(ToolsGui, AColourPickedInTheFreehandPanelIsTheColourOfTheNextStroke) {
    write_page("colour.html", kMarkerPage);
    start("colour.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();
    switch_mode("freehand");
    // The panel shows under the mode buttons with the pen colour's swatch on top (orange).
    const Colour pen{255, 191, 0, 2};
    std::optional<ScreenBox> swatch = wait_for_colour(pen, kChangeLimit);
    ASSERT_TRUE(swatch) << "no freehand panel";
    const Colour picked{0, 255, 63, 2};  // the palette's cell of 135° at full saturation
    const Colour violet{127, 0, 255, 2};  // and of 270°

    // A release outside the palette closes it and leaves the colour as it was.
    click_at(swatch->left + 4, swatch->top + 4);
    ASSERT_TRUE(wait_for_colour(violet, kChangeLimit)) << "no palette";
    const auto [away_x, away_y] = at(*marker, 200, 100);
    click_at(away_x, away_y);
    ASSERT_TRUE(wait_for_screen(
        [&](const tarn::RasterImage& image) { return !box_of(image, violet) && box_of(image, pen); }, kChangeLimit));

    click_at(swatch->left + 4, swatch->top + 4);
    std::optional<ScreenBox> cell = wait_for_colour(picked, kChangeLimit);
    ASSERT_TRUE(cell) << "no palette";
    click_at((cell->left + cell->right) / 2, (cell->top + cell->bottom) / 2);
    // The palette closes and the swatch shows the colour picked.
    ASSERT_TRUE(wait_for_screen(
        [&](const tarn::RasterImage& image) { return !box_of(image, violet) && box_of(image, picked); },
        kChangeLimit));

    drag_through({at(*marker, 300, 300), at(*marker, 330, 320), at(*marker, 360, 340)});
    const auto [x, y] = at(*marker, 300, 300);
    ASSERT_TRUE(wait_for_drawing({x, y, x + 60, y + 40}, true)) << "the stroke did not show";
    switch_mode("browse");
    stop();
    const auto objects = stored_objects(address_of("colour.html"));
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0]->TypeId(), memo::kStroke);
    EXPECT_EQ(static_cast<const memo::StrokeObject&>(*objects[0]).color, 0x3FFF00u);
}

// The select mode's right-click menu opens the object's properties; the author locks it there.
TEST_F(ToolsGui, TheAuthorLocksAStrokeInItsPropertiesAndTheLockIsStoredAsAChange) {
    write_page("lock.html", kMarkerPage);
    auto stroke = green_stroke(tarn::to_sjis(pelko::platform_logon_name()));
    stroke->set_time(1000000000);  // long ago: the lock dates it anew
    const memo::ObjectId id = store_object(address_of("lock.html"), std::move(stroke));
    const memo::Time before = memo::now();
    start("lock.html");
    std::optional<ScreenBox> marker;
    std::optional<ScreenBox> memo;
    ASSERT_TRUE(wait_for_marker_and_memo(marker, memo, kStartLimit)) << pelko_->log();
    switch_mode("select");

    // The menu opens at the pointer, over the white page below the stroke.
    const auto [x, y] = at(*marker, 350, 320);
    const std::string right_click = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3";
    ASSERT_EQ(std::system(right_click.c_str()), 0);
    const ScreenBox below{x + 4, y + 6, x + 120, y + 40};
    ASSERT_TRUE(wait_for_screen([&](const tarn::RasterImage& image) { return drawn_inside(image, below) > 20; },
                                kChangeLimit))
        << "no menu";
    EXPECT_EQ(std::system("xdotool key p"), 0);
    ASSERT_TRUE(wait_for_window("プロパティ", true)) << "no properties dialog";
    // The lock has the keys: Space checks it, Enter is OK.
    EXPECT_EQ(std::system("xdotool key space Return"), 0);
    ASSERT_TRUE(wait_for_window("プロパティ", false)) << "the dialog did not close";

    switch_mode("browse");
    stop();
    testing_support::NullStoreHost host;
    memo::LocalMemoStore store(data_dir() + "/memo", host);
    const memo::MemoPackage* package = store.package_for(address_of("lock.html"), false);
    ASSERT_NE(package, nullptr);
    const memo::MemoObject* object = package->find_by_id(id);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->locked());
    // A lock change is a change: the object and its package are dated now, so the next share
    // round trip sends it.
    EXPECT_GE(object->time(), before);
    EXPECT_GE(package->time, before);
}

// A picture file dragged from another program onto the page (browse mode).
TEST_F(ToolsGui, APictureFileDroppedOnThePageBecomesAPhotoWhereItWasDropped) {
    write_page("drop.html", kMarkerPage);
    tarn::RasterImage picture(60, 40);
    for (std::int32_t y = 0; y < 40; ++y)
        for (std::int32_t x = 0; x < 60; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
        }
    tarn::MemoryStream png;
    tarn::PngCodec codec(picture, false);
    ASSERT_TRUE(codec.encode(png));
    testing_support::write_file_bytes(dir.file("picture.png"), std::string(png.bytes()));
    start("drop.html");
    std::optional<ScreenBox> marker = wait_for_colour(kMarker, kStartLimit);
    ASSERT_TRUE(marker) << pelko_->log();

    PelkoProcess source(DRAG_SOURCE_BINARY, {"file://" + dir.file("picture.png"), "1100", "880"}, data_dir(),
                        dir.file("source.log"));
    ASSERT_TRUE(source.started());
    std::optional<ScreenBox> handle = wait_for_colour(kDragSource, kChangeLimit);
    ASSERT_TRUE(handle) << "no drag source";
    // A drag moves in small steps, as a hand does: each step is a motion the drag follows.
    const auto [to_x, to_y] = at(*marker, 300, 400);
    const std::int32_t from_x = handle->left + 50, from_y = handle->top + 50;
    std::string command = "xdotool mousemove " + std::to_string(from_x) + " " + std::to_string(from_y) +
                          " mousedown 1 sleep 0.2";
    for (int step = 1; step <= 30; ++step)
        command += " mousemove " + std::to_string(from_x + (to_x - from_x) * step / 30) + " " +
                   std::to_string(from_y + (to_y - from_y) * step / 30) + " sleep 0.05";
    command += " sleep 0.3 mouseup 1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::optional<ScreenBox> photo;
    ASSERT_TRUE(wait_for_screen([&](const tarn::RasterImage& image) { return (photo = box_of(image, kPicture)).has_value(); },
                                kChangeLimit))
        << "the dropped picture did not show";
    EXPECT_EQ(photo->left, to_x);
    EXPECT_EQ(photo->top, to_y);
    EXPECT_EQ(photo->width(), 60);
    source.terminate();
    source.wait_for_exit(10s);

    stop();
    const auto objects = stored_objects(address_of("drop.html"));
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0]->TypeId(), memo::kPhoto);
    EXPECT_EQ(static_cast<const memo::PhotoObject&>(*objects[0]).rect(), (memo::Rect{300, 400, 360, 440}));
}

}  // namespace
