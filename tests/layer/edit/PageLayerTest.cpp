#include <gtest/gtest.h>

#include "LayerFixture.h"
#include "layer/edit/LockRule.h"
#include "memo/EffectObject.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;
using layer::MouseAction;
using layer::MouseButton;
using layer::MouseEvent;

namespace {

const std::string kTop = "http://host/top.html";
const std::string kLeftFrame = "http://host/left.html";
const std::string kRightFrame = "http://host/right.html";

// A top document 800 x 600 scrolled down 100, with two frames side by side; the right one
// is scrolled down 50.
struct FramedPage : LayerFixture {
    FramedPage() {
        FrameDocument top = document(1, kTop, {0, 0, 800, 600}, {0, 100});
        top.frames.push_back(document(2, kLeftFrame, {10, 10, 200, 300}));
        top.frames.push_back(document(3, kRightFrame, {300, 10, 500, 300}, {0, 50}));
        view.top = top;
    }
};

TEST(PageLayer, FindDocumentAtLooksInFramesFirstThenTheDocumentItself) {
    FramedPage page;
    struct Case {
        memo::Point point;
        std::optional<layer::DocumentId> expected;
    } cases[] = {
        {{20, 20}, 2},     // inside the left frame
        {{205, 20}, 2},    // on the left frame's scroll bar: still its frame box
        {{400, 100}, 3},   // the right frame
        {{250, 400}, 1},   // between the frames: the top document
        {{810, 100}, 1},   // the top document's scroll bar
        {{900, 100}, {}},  // outside the page
    };
    for (const Case& c : cases) {
        const FrameDocument* found = page.layer.FindDocumentAt(c.point);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.point.x << "," << c.point.y;
        } else {
            ASSERT_NE(found, nullptr) << c.point.x << "," << c.point.y;
            EXPECT_EQ(found->id, *c.expected) << c.point.x << "," << c.point.y;
        }
    }
    ASSERT_NE(page.layer.FindDocumentByUrl(kRightFrame), nullptr);
    EXPECT_EQ(page.layer.FindDocumentByUrl(kRightFrame)->id, 3u);
    // "…/index.html" keeps its memos under the folder's address.
    page.view.top->frames[0].url = "http://host/dir/index.html";
    ASSERT_NE(page.layer.FindDocumentByUrl("http://host/dir/"), nullptr);
    EXPECT_EQ(page.layer.FindDocumentByUrl("http://host/nowhere"), nullptr);
}

TEST(PageLayer, HitObjectPicksTheTopmostObjectOfTheDocumentUnderThePoint) {
    FramedPage page;
    const layer::ObjectRef below = page.add(kTop, box({0, 400, 300, 600}));
    const layer::ObjectRef above = page.add(kTop, box({100, 450, 200, 550}));
    const layer::ObjectRef in_frame = page.add(kRightFrame, box({0, 50, 100, 150}));

    // Client (150, 400) is page (150, 500) of the top document: both boxes, the later wins.
    EXPECT_EQ(page.layer.HitObject({150, 400}), above);
    EXPECT_EQ(page.layer.HitObject({50, 400}), below);
    // Client (310, 20) is page (10, 60) of the right frame.
    EXPECT_EQ(page.layer.HitObject({310, 20}), in_frame);
    EXPECT_EQ(page.layer.HitObject({310, 250}), std::nullopt);  // page (10, 290) of the frame: empty
    EXPECT_EQ(page.layer.HitObject({810, 400}), std::nullopt);  // a scroll bar is the page's

    std::vector<memo::MemoPackage*> packages = page.layer.CollectPackages();
    EXPECT_EQ(packages.size(), 2u);
    EXPECT_TRUE(page.layer.PageHasMemos());
}

TEST(PageLayer, PageHasMemosOnlyWithAnObjectInSomeDocumentsPackage) {
    FramedPage page;
    EXPECT_FALSE(page.layer.PageHasMemos());
    page.package(kLeftFrame);  // an empty package
    EXPECT_FALSE(page.layer.PageHasMemos());
    page.add(kLeftFrame, box({0, 0, 10, 10}));
    EXPECT_TRUE(page.layer.PageHasMemos());
}

TEST(PageLayer, ADisabledLayerDropsToolInputAndAnEnabledOneHandsItToTheTool) {
    FramedPage page;
    RecordingTool tool;
    tool.pass = true;
    page.host.tool = &tool;
    const MouseEvent events[] = {
        {MouseAction::Press, MouseButton::Left, 0, {20, 20}},
        {MouseAction::Move, MouseButton::None, layer::kLeftHeld, {25, 25}},
        {MouseAction::Release, MouseButton::Left, 0, {30, 30}},
        {MouseAction::Press, MouseButton::Right, 0, {20, 20}},
        {MouseAction::Release, MouseButton::Right, 0, {20, 20}},
        {MouseAction::Press, MouseButton::Middle, 0, {20, 20}},
        {MouseAction::Release, MouseButton::Middle, 0, {20, 20}},
    };

    // Still loading: neither the tool nor the page sees anything.
    page.layer.document_completed(true);
    for (const MouseEvent& event : events) EXPECT_FALSE(page.layer.on_mouse(event));
    EXPECT_TRUE(tool.calls.empty());

    page.layer.document_completed(false);
    for (const MouseEvent& event : events) EXPECT_TRUE(page.layer.on_mouse(event)) << "the tool's answer";
    EXPECT_EQ(tool.calls, (std::vector<std::string>{"LDown 0 20,20", "Move 1 25,25", "LUp 0 30,30", "RDown 0 20,20",
                                                    "RUp 0 20,20", "MDown 0 20,20", "MUp 0 20,20"}));
    tool.pass = false;
    EXPECT_FALSE(page.layer.on_mouse(events[0]));
    EXPECT_EQ(page.host.focused, 3) << "a left press in a tool mode focuses the layer, enabled or not";
}

TEST(PageLayer, BrowseModeConsumesAClickOnATextBoxLinkAndPassesTheRest) {
    FramedPage page;
    page.layer.document_completed(false);
    auto link = std::make_unique<memo::TextBoxObject>();
    link->set_rect({550, 200, 850, 300});  // client (550, 100) .. (850, 200), right of the frames
    link->text = "http://example.com/";
    page.add(kTop, std::move(link));
    auto plain = std::make_unique<memo::TextBoxObject>();
    plain->set_rect({550, 400, 850, 500});
    plain->text = "no link";
    page.add(kTop, std::move(plain));

    struct Case {
        memo::Point point;
        bool consumed;
    } cases[] = {
        {{570, 115}, true},   // on the link line
        {{750, 115}, false},  // in the box, beside the line
        {{570, 315}, false},  // on the box without a link
        {{570, 500}, false},  // on the page
        {{20, 115}, false},   // in the left frame, over the box's place in the top document
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(page.layer.on_mouse({MouseAction::Press, MouseButton::Left, 0, c.point}));
        EXPECT_EQ(page.layer.on_mouse({MouseAction::Release, MouseButton::Left, 0, c.point}), !c.consumed)
            << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(page.host.opened, (std::vector<std::string>{"http://example.com/"}));
    EXPECT_EQ(page.layer.last_left_release_tick(), 1000u);
}

// Gestures and rocker clicks are read once, by the tab's gesture reader on the page view:
// browsing, the layer hands every button and move on (a link line aside).
TEST(PageLayer, BrowseModeLeavesGesturesAndRockerClicksToTheTabsReader) {
    FramedPage page;
    page.layer.document_completed(false);
    const layer::MouseEvent events[] = {
        {MouseAction::Press, MouseButton::Left, layer::kRightHeld, {5, 5}},
        {MouseAction::Release, MouseButton::Left, layer::kRightHeld, {5, 5}},
        {MouseAction::Press, MouseButton::Right, 0, {10, 10}},
        {MouseAction::Move, MouseButton::None, layer::kRightHeld, {60, 10}},
        {MouseAction::Release, MouseButton::Right, 0, {110, 10}},
        {MouseAction::Press, MouseButton::Middle, 0, {10, 10}},
    };
    for (const auto& event : events) EXPECT_TRUE(page.layer.on_mouse(event));
}

TEST(PageLayer, TheSelectionIsNamedByAddressAndIdAndOutlinedInItsDocument) {
    FramedPage page;
    page.host.user = "me";
    const layer::ObjectRef mine = page.add(kRightFrame, box({10, 20, 110, 70}));
    auto locked = box({200, 200, 250, 250});
    locked->set_locked(true);
    locked->set_owner("someone else");
    const layer::ObjectRef theirs = page.add(kRightFrame, std::move(locked));

    page.layer.Select(mine);
    EXPECT_EQ(page.layer.selected(), mine);
    EXPECT_EQ(page.layer.selected_area_url(), mine.address);
    ASSERT_EQ(page.host.bound.size(), 1u) << "an object the user may edit goes to its panel";
    EXPECT_EQ(page.host.bound[0].first, 5);
    ASSERT_FALSE(page.view.marks.empty());
    EXPECT_EQ(page.view.marks.back().first, 3u);
    EXPECT_EQ(page.view.marks.back().second, (std::vector<layer::Mark>{{{10, 20, 110, 70}, true}}));

    page.layer.Select(theirs);
    EXPECT_EQ(page.layer.selected(), theirs);
    EXPECT_EQ(page.host.bound.size(), 1u) << "a locked object of someone else is not bound";
    EXPECT_EQ(page.host.unbound, 1);

    // The store writes the package away and loads it again: the selection still finds it.
    page.store.save_all();
    memo::MemoPackage reloaded;
    reloaded.assign(*page.store.package_for(kRightFrame, false));
    page.store.package_for(kRightFrame, false)->assign(reloaded);
    ASSERT_NE(page.layer.find_object(theirs), nullptr);
    EXPECT_EQ(page.layer.find_object(theirs)->owner(), "someone else");

    page.layer.ClearSelection();
    EXPECT_EQ(page.layer.selected(), std::nullopt);
    EXPECT_EQ(page.layer.selected_area_url(), "");
    EXPECT_TRUE(page.view.marks.back().second.empty());
}

TEST(PageLayer, LockedObjectsOfOthersAreRefusedWithTheLockMessage) {
    memo::PrimitiveObject object;
    struct Case {
        bool locked;
        std::string owner;
        bool refused;
    } cases[] = {{false, "someone else", false}, {true, "me", false}, {true, "someone else", true}, {true, "", true}};
    for (const Case& c : cases) {
        object.set_locked(c.locked);
        object.set_owner(c.owner);
        EXPECT_EQ(layer::may_edit(object, "me"), !c.refused);
        const char* refusal = layer::deletion_refusal(object, "me");
        if (c.refused)
            EXPECT_STREQ(refusal, "このオブジェクトは作成者によってロックされているので削除できません。");
        else
            EXPECT_EQ(refusal, nullptr);
    }
}

TEST(PageLayer, TilesGoToThePageOnceAndScrollingWithinThemPaintsNothing) {
    FramedPage page;
    page.add(kTop, box({600, 150, 700, 250}));
    page.layer.document_completed(false);
    ASSERT_FALSE(page.view.tiles_put.empty());
    for (const auto& tile : page.view.tiles_put) EXPECT_EQ(tile.document, 1u);
    EXPECT_EQ(page.view.tiles_put[0].origin, (memo::Point{512, 0}));
    const std::size_t sent = page.view.tiles_put.size();

    // The page scrolls a little: the tiles are already in it.
    page.view.top->scroll_offset = {0, 140};
    page.layer.geometry_changed();
    EXPECT_EQ(page.view.tiles_put.size(), sent);

    // One object changes: only its tile goes again.
    page.add(kTop, box({610, 160, 620, 170}));
    page.layer.object_changed(page.layer.HitObject({615, 25}).value());
    ASSERT_EQ(page.view.tiles_put.size(), sent + 1);
    EXPECT_EQ(page.view.tiles_put.back().origin, (memo::Point{512, 0}));
}

TEST(PageLayer, ALoadedPageIsLaidOutForItsMemos) {
    FramedPage page;
    page.layer.document_completed(false);
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{0, std::nullopt})) << "no memos: free";

    page.host.current_text_size = 4;
    page.layer.document_completed(false);
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{0, 2u})) << "back to the configured size";

    // A frame's package decides when the top document has none.
    memo::MemoPackage& frame = page.package(kRightFrame);
    frame.page_width = 1024;
    frame.text_size = 3;
    page.add(kRightFrame, box({0, 0, 5, 5}));
    page.layer.document_completed(false);
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{1024, 3u}));
}

}  // namespace

namespace {

TEST(PageLayer, TheFirstPaintOfALoadedPageWithMemosCapturesItsThumbnail) {
    memo::Time now = 1'800'000'000;
    memo::ScopedClock clock([&] { return now; });
    FramedPage page;
    page.view.shown.create(400, 300);
    page.add(kTop, box({600, 150, 700, 250}));
    page.layer.document_completed(false);
    const memo::MemoPackage* package = page.store.package_for(kTop, false);
    ASSERT_TRUE(package->thumbnail.size());
    EXPECT_EQ(package->thumbnail.size()->width, 32u);
    EXPECT_EQ(package->thumbnail.size()->height, 32u);
    const int snapshots = page.view.snapshots;

    // Five seconds later another object is painted: too soon for another capture.
    now += 5;
    page.add(kTop, box({610, 160, 620, 170}));
    page.layer.object_changed(page.layer.HitObject({615, 65}).value());
    EXPECT_EQ(page.view.snapshots, snapshots);
    // A new load captures at its first paint again.
    page.layer.document_completed(false);
    page.add(kTop, box({630, 160, 640, 170}));
    page.layer.object_changed(page.layer.HitObject({635, 65}).value());
    EXPECT_EQ(page.view.snapshots, snapshots + 1);
}

}  // namespace

namespace {

// Two tabs showing one page: what one changes, the other shows, without a reload.
// A memo opened from the memo bar: the page scrolls to it once the page has loaded and the
// memo is there (a server's copy may come later), a third of the view above it; in a frame,
// where the frame shows it; not at all once another page took the tab.
TEST(PageLayer, ARevealedMemoIsScrolledToOnceItShows) {
    FramedPage page;
    auto with_id = [](std::unique_ptr<memo::MemoObject> object, std::uint32_t n) {
        object->set_id(memo::ObjectId(n, n, n, n));
        return object;
    };
    page.layer.reveal({kTop, memo::ObjectId(1, 1, 1, 1)});
    page.layer.navigation_committed(kTop);
    page.layer.document_completed(false);
    EXPECT_TRUE(page.view.scrolls.empty()) << "the memo is not there yet";
    page.add(kTop, with_id(box({40, 1500, 140, 1550}), 1));
    page.store.changed(kTop);
    page.store_host.run_pending();
    EXPECT_EQ(page.view.scrolls, (std::vector<memo::Point>{{0, 1300}}));
    page.store.changed(kTop);
    page.store_host.run_pending();
    EXPECT_EQ(page.view.scrolls.size(), 1u) << "once";

    // In the right frame (at 300,10, scrolled down 50), of a top document scrolled down 100.
    page.add(kRightFrame, with_id(box({20, 400, 60, 420}), 2));
    page.layer.reveal({kRightFrame, memo::ObjectId(2, 2, 2, 2)});
    EXPECT_EQ(page.view.scrolls.back(), (memo::Point{0, 460 - 200}));
    // Wider than the view from where it starts: the view moves sideways too.
    page.add(kTop, with_id(box({700, 40, 900, 60}), 3));
    page.layer.reveal({kTop, memo::ObjectId(3, 3, 3, 3)});
    EXPECT_EQ(page.view.scrolls.back(), (memo::Point{700 - 100, 0}));

    page.view.scrolls.clear();
    page.layer.reveal({kTop, memo::ObjectId(4, 4, 4, 4)});
    page.layer.navigation_committed("http://elsewhere.test/");
    page.add(kTop, with_id(box({40, 40, 60, 60}), 4));
    page.store.changed(kTop);
    page.store_host.run_pending();
    EXPECT_TRUE(page.view.scrolls.empty()) << "another page took the tab";
}

TEST(PageLayer, EveryTabShowingThePageFollowsAChangeMadeElsewhere) {
    FramedPage first;
    FakeDocumentView other_view;
    other_view.top = first.view.top;
    FakeLayerHost other_host(first.store);
    layer::PageLayer other(other_view, other_host, first.renderer);
    first.add(kTop, box({600, 150, 700, 250}));
    first.layer.document_completed(false);
    other.document_completed(false);
    ASSERT_TRUE(other.HitObject({650, 100}));

    // An edit in the first tab reaches the second once the store's notice is delivered.
    memo::MemoPackage& package = first.package(kTop);
    const layer::ObjectRef added = first.layer.edits().AddObjectWithUndo(package, box({100, 400, 200, 450}));
    const std::size_t before = other_view.tiles_put.size();
    first.store_host.run_pending();
    EXPECT_GT(other_view.tiles_put.size(), before) << "the other tab's tiles were not repainted";
    EXPECT_EQ(other.HitObject({150, 325}), added) << "the other tab's hit index is stale";

    // A copy from the server without that object and with another: both tabs repaint,
    // neither from a reload.
    memo::MemoPackage theirs;
    theirs.assign(package);
    theirs.time = package.time + 100;
    theirs.remove_object(theirs.find_by_id(added.id));
    const memo::ObjectId moved = theirs.add_object(box({100, 500, 200, 550}))->id();
    package.modified = false;
    const std::size_t first_before = first.view.tiles_put.size();
    const std::size_t other_before = other_view.tiles_put.size();
    first.store.apply_received({&theirs});
    first.store_host.run_pending();
    EXPECT_GT(first.view.tiles_put.size(), first_before);
    EXPECT_GT(other_view.tiles_put.size(), other_before);
    EXPECT_EQ(other.HitObject({150, 425}), (layer::ObjectRef{package.address, moved}));
    EXPECT_FALSE(other.HitObject({150, 325}));
}

// Page pixels for an area effect are placed by where the page was when they were asked for:
// a snapshot that arrives after the page moved would put them in the wrong places.
TEST(PageLayer, APageSnapshotTakenAfterThePageMovedIsDroppedAndAskedAgain) {
    FramedPage page;
    page.view.queue_answers = true;
    page.view.bare.create(800, 600);
    memo::EffectObject mosaic;
    mosaic.operation = memo::EffectObject::kLens;
    mosaic.set_rect({100, 150, 300, 300});
    page.add(kTop, std::make_unique<memo::EffectObject>(mosaic));
    page.layer.document_completed(false);
    const std::size_t asked = page.layer.tiles().snapshots_taken();
    ASSERT_GE(asked, 1u) << "the effect did not ask for page pixels";

    page.view.top->scroll_offset = {0, 160};
    page.layer.geometry_changed();
    page.view.answer_all();  // the answer to the first request arrives now
    EXPECT_EQ(page.layer.tiles().snapshots_dropped(), 1u);
    EXPECT_EQ(page.layer.tiles().snapshots_taken(), asked + 1) << "not asked again";
    page.view.answer_all();
    EXPECT_EQ(page.layer.tiles().snapshots_dropped(), 1u) << "a snapshot of the still page is taken";
}

// A thumbnail waits for the page to paint; when the answer comes late (its document went
// first), the next load still captures.
TEST(PageLayer, ALateAnswerLeavesNoCaptureWaitingForever) {
    memo::Time now = 1'800'000'000;
    memo::ScopedClock clock([&] { return now; });
    FramedPage page;
    page.view.queue_answers = true;
    page.view.shown.create(400, 300);
    page.add(kTop, box({600, 150, 700, 250}));
    page.layer.document_completed(false);
    EXPECT_EQ(page.view.snapshots, 0) << "waits for the paint first";
    // The page loads another document before answering.
    page.view.top->id = 9;
    page.layer.geometry_changed();
    page.view.answer_all();  // the paint answer: the snapshot is asked
    page.view.answer_all();  // and taken
    const int snapshots = page.view.snapshots;
    EXPECT_EQ(snapshots, 1);
    now += 60;
    page.layer.document_completed(false);
    page.add(kTop, box({610, 160, 620, 170}));
    page.layer.object_changed(page.layer.HitObject({615, 65}).value());
    page.view.answer_all();
    page.view.answer_all();
    EXPECT_EQ(page.view.snapshots, snapshots + 1) << "thumbnails stopped for the tab";
}

}  // namespace

namespace {

// The page takes the width its memos were drawn at before it paints, not once it has loaded:
// from the local store when the load begins, and from the server as soon as its copy arrives.
TEST(PageLayer, APageIsLaidOutForItsMemosAsItsLoadBegins) {
    FramedPage page;
    page.view.top.reset();  // loading: no document has reported yet
    memo::MemoPackage& local = page.package(kTop);
    local.page_width = 900;
    local.text_size = 2;
    page.add(kTop, box({0, 0, 5, 5}));
    page.layer.navigation_committed(kTop);
    ASSERT_FALSE(page.host.layouts.empty());
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{900, std::nullopt}));

    // Another page, known only to the server: its copy arrives while the page loads.
    page.layer.navigation_committed(kLeftFrame);
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{0, std::nullopt}));
    memo::MemoPackage theirs;
    theirs.address = kLeftFrame;
    theirs.time = 1000;
    theirs.page_width = 700;
    theirs.text_size = 2;
    theirs.add_object(box({0, 0, 5, 5}));
    page.store.apply_received({&theirs});
    page.store_host.run_pending();
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{700, std::nullopt}));
}

TEST(PageLayer, MemosAdoptedAtAnotherWidthAndTextSizeKeepThemAndTheStoreHears) {
    FramedPage page;
    memo::MemoPackage& top = page.package(kTop);
    top.page_width = 900;
    top.text_size = 2;
    page.add(kTop, box({0, 0, 5, 5}));
    const auto before = page.store.generation(kTop);

    page.layer.adopt_layout(640, std::nullopt);
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{640, std::nullopt}));
    EXPECT_EQ(top.page_width, 640);
    EXPECT_GT(page.store.generation(kTop), before) << "the new width must reach the file and the server";

    page.host.current_text_size = 2;
    page.layer.adopt_layout(std::nullopt, 4u);
    EXPECT_EQ(top.text_size, 4u);
    EXPECT_EQ(page.host.layouts.back(), (layer::PageLayout{640, 4u})) << "a reload must keep the new size";
}

}  // namespace
