// Anchored objects on a page whose layout and text change (TextPage): they are shown on
// their words while the stored geometry stays as drawn; strokes whose text wraps follow its
// lines or get a frame; lost anchors get a badge and a list; an edit starts where the object
// is shown; late answers and documents that went harm nothing.
#include <gtest/gtest.h>

#include "TextPage.h"
#include "ToolFixture.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;

namespace {

// Sentences of words from a fixed random sequence: no two alike.
std::string article(int sentences, std::uint32_t seed) {
    static const char* const kWords[] = {"river",   "mill",   "bridge", "stone",  "harbour", "lantern",
                                         "orchard", "winter", "copper", "meadow", "thread",  "market"};
    std::string text;
    std::uint32_t state = seed;
    for (int i = 0; i < sentences; ++i) {
        text += "The";
        for (int w = 0; w < 10; ++w) {
            state = state * 1664525u + 1013904223u;
            text += std::string(" ") + kWords[(state >> 16) % std::size(kWords)];
        }
        text += ". ";
    }
    return text;
}

memo::Point top_left(const memo::Rect& r) { return {r.left, r.top}; }
memo::Point operator+(memo::Point a, memo::Point b) { return {a.x + b.x, a.y + b.y}; }

struct AnchoredPage : ToolFixture {
    TextPage page;
    std::string words;  // the words the tests draw at

    AnchoredPage() {
        page.set_text(article(60, 5));
        // Words from the middle of the text, found once.
        const std::u32string all = page.text;
        std::string utf8;
        for (std::size_t i = 1200; i < 1230; ++i) tarn::append_utf8(utf8, all[i]);
        words = utf8;
        view.top = document(1, kPage, {0, 0, 1024, 1000});
        view.text_page = &page;
        layer.document_completed(false);
    }

    // A box drawn by the user with its top-left corner `offset` from the words' first character.
    layer::ObjectRef draw_box(memo::Point offset) {
        const memo::Point at = top_left(page.box_of(words)) + offset;
        return layer.edits().AddObjectWithUndo(package(kPage), box({at.x, at.y, at.x + 60, at.y + 30}));
    }
    layer::ObjectRef draw_stroke(std::vector<memo::Point> points) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        stroke->points = std::move(points);
        stroke->width = 3;
        return layer.edits().AddObjectWithUndo(package(kPage), std::move(stroke));
    }
    // The page changed: it tells the layer, which places its objects again.
    void reflow() { view.reflowed(1); }
    std::vector<layer::Mark> marks() const {
        for (auto it = view.marks.rbegin(); it != view.marks.rend(); ++it)
            if (it->first == 1) return it->second;
        return {};
    }
};

TEST(PageAnchors, AnObjectIsShownOnItsWordsAfterTheWidthTheTextSizeOrTheTextChanges) {
    const auto prepend = [](TextPage& p, const std::string& before) {
        std::string utf8;
        for (char32_t c : p.text) tarn::append_utf8(utf8, c);
        p.set_text(before + utf8);
    };
    const struct {
        const char* name;
        std::function<void(TextPage&)> change;
        std::size_t inserted;  // code points inserted before the words
    } cases[] = {
        {"a narrower window", [](TextPage& p) { p.relayout(47, 8, 16); }, 0},
        {"a larger text size", [](TextPage& p) { p.relayout(80, 11, 22); }, 0},
        {"a paragraph inserted above", [&](TextPage& p) { prepend(p, article(7, 99)); },
         layer::AnchorText::decode(article(7, 99)).size()},
        {"all three, the words themselves edited a little",
         [&](TextPage& p) {
             // The words' twelfth character changes (a mistake corrected).
             const std::size_t at = p.index_of(article(60, 5).substr(1200, 30)) + 12;
             p.text[at] = p.text[at] == U'x' ? U'y' : U'x';
             prepend(p, "日本語の前書き。");
             p.relayout(33, 10, 20);
         },
         8},
    };
    for (const auto& c : cases) {
        AnchoredPage f;
        // A box drawn over its words, its corner on their first character: that character
        // is under the corner and anchors it.
        const memo::Point offset{2, 3};
        const layer::ObjectRef ref = f.draw_box(offset);
        const memo::MemoObject* stored = f.layer.find_object(ref);
        ASSERT_NE(stored, nullptr);
        const std::optional<memo::Anchor> anchor = stored->anchor();
        ASSERT_TRUE(anchor && anchor->start.quote && anchor->start.position) << c.name;
        EXPECT_EQ(anchor->start.position->first, f.page.index_of(f.words)) << c.name;
        EXPECT_EQ(anchor->start.offset, offset) << c.name;
        const memo::Rect drawn = stored->GetBounds();

        c.change(f.page);
        f.reflow();
        ASSERT_TRUE(f.layer.anchors().settled()) << c.name;
        const std::optional<memo::Rect> shown = f.layer.shown_bounds(ref);
        ASSERT_TRUE(shown) << c.name;
        const std::size_t at = anchor->start.position->first + c.inserted;
        EXPECT_EQ(top_left(*shown), top_left(f.page.char_box(at)) + offset) << c.name;
        // What is stored stays as the user drew it.
        EXPECT_EQ(f.layer.find_object(ref)->GetBounds(), drawn) << c.name;
        EXPECT_TRUE(f.layer.lost_objects().empty()) << c.name;
        // It is hit where it is shown, and named as the stored object.
        const memo::Point inside = top_left(*shown) + memo::Point{5, 5};
        EXPECT_EQ(f.layer.HitObject(inside), ref) << c.name;
    }
}

TEST(PageAnchors, AStrokeWhoseTextWrapsFollowsItsLinesWhenUnderlineLikeAndIsFramedOtherwise) {
    AnchoredPage f;
    const memo::Rect first = f.page.box_of(f.words);
    // An underline under 40 characters of one line, and a loop around the same words.
    const std::int32_t y = first.bottom - 2;
    const layer::ObjectRef underline =
        f.draw_stroke({{first.left, y}, {first.left + 160, y + 1}, {first.left + 319, y}});
    const layer::ObjectRef bracket = f.draw_stroke({{first.left, first.top + 8},
                                                    {first.left, first.top + 40},
                                                    {first.left + 319, first.top + 40},
                                                    {first.left + 319, first.top + 8}});
    ASSERT_TRUE(f.layer.find_object(underline)->anchor()->end);

    f.page.relayout(30, 8, 16);  // 40 characters now take two lines or more
    f.reflow();
    const layer::FrameDocument& top = *f.view.top_document();
    const layer::ObjectPlacement* placed = f.layer.anchors().placement(top, underline.id);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->state, layer::ObjectPlacement::State::Followed);
    // One piece per line, each under its line of text.
    ASSERT_GE(placed->pieces.size(), 2u);
    const memo::Rect start = f.page.char_box(f.page.index_of(f.words));
    EXPECT_EQ(placed->pieces.front().front(), (memo::Point{start.left, start.bottom - 2}));
    for (const auto& piece : placed->pieces) EXPECT_EQ((piece.back().y - f.page.top) % 16, 14);
    // Hit tests and the shown bounds cover all the pieces.
    const std::optional<memo::Rect> shown = f.layer.shown_bounds(underline);
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->bottom - shown->top, 16);

    const layer::ObjectPlacement* framed = f.layer.anchors().placement(top, bracket.id);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->state, layer::ObjectPlacement::State::Reflowed);
    const std::vector<layer::Mark> marks = f.marks();
    EXPECT_EQ(std::count_if(marks.begin(), marks.end(),
                            [](const layer::Mark& m) { return m.kind == layer::Mark::Kind::Reflowed; }),
              1);
}

TEST(PageAnchors, AnObjectWhoseWordsWentIsShownAsStoredWithABadgeAndListed) {
    AnchoredPage f;
    const layer::ObjectRef lost = f.draw_box({0, 0});
    // On the picture: anchored by its element, it follows the picture.
    const layer::ObjectRef on_picture =
        f.layer.edits().AddObjectWithUndo(f.package(kPage), box({690, 120, 740, 150}));
    const memo::Rect stored = f.layer.find_object(lost)->GetBounds();

    // Other text altogether, its paragraph gone too; the picture moved.
    std::string other;
    for (int i = 0; i < 300; ++i) other += "zq" + std::to_string(i * 7919 % 1000) + " ";
    f.page.set_text(other);
    f.page.block_gone = true;
    f.page.picture = {500, 300, 600, 400};
    f.reflow();
    EXPECT_EQ(f.layer.lost_objects(), std::vector<layer::ObjectRef>{lost});
    EXPECT_EQ(f.layer.shown_bounds(lost), stored);
    const std::vector<layer::Mark> marks = f.marks();
    EXPECT_NE(std::find(marks.begin(), marks.end(), layer::Mark{stored, false, layer::Mark::Kind::Lost}),
              marks.end());
    EXPECT_EQ(f.layer.shown_bounds(on_picture), (memo::Rect{510, 320, 560, 350}));
    // Lost objects are still drawn, hit and counted as anchored: the width stays free.
    EXPECT_EQ(f.layer.HitObject({stored.left + 2, stored.top + 2}), lost);
    EXPECT_EQ(f.layer.width_lock().state, layer::PageLayer::WidthLock::Anchored);
}

TEST(PageAnchors, ObjectsWithoutAnAnchorKeepTheWidthLockAndDrawAsStored) {
    AnchoredPage f;
    // An object from an older program: no anchor, the width it was drawn at.
    memo::MemoPackage& package = f.package(kPage);
    package.page_width = 900;
    const layer::ObjectRef old = f.add(kPage, box({100, 100, 150, 150}));
    f.layer.apply_page_layout();
    ASSERT_FALSE(f.host.layouts.empty());
    EXPECT_EQ(f.host.layouts.back().width, 900);
    EXPECT_EQ(f.layer.width_lock().state, layer::PageLayer::WidthLock::Locked);
    EXPECT_EQ(f.layer.width_lock().unanchored, 1u);

    f.page.relayout(40, 8, 16);
    f.reflow();
    EXPECT_EQ(f.layer.shown_bounds(old), (memo::Rect{100, 100, 150, 150}));
    EXPECT_EQ(f.layer.HitObject({120, 120}), old);

    // Once every object is anchored the page is free again.
    f.layer.edits().DeleteObjectWithUndo(old);
    f.draw_box({0, 0});
    f.layer.apply_page_layout();
    EXPECT_EQ(f.host.layouts.back().width, 0);
    EXPECT_EQ(f.layer.width_lock().state, layer::PageLayer::WidthLock::Anchored);
}

TEST(PageAnchors, DraggingAnObjectShownElsewhereStartsWhereItIsShownAndAnchorsItAnew) {
    AnchoredPage f;
    f.use(layer::EditMode::Select);
    const layer::ObjectRef ref = f.draw_box({0, -40});
    f.page.relayout(50, 8, 16);
    f.reflow();
    const memo::Rect shown = *f.layer.shown_bounds(ref);
    ASSERT_NE(shown, f.layer.find_object(ref)->GetBounds());

    // Press on the shown object, drag it 30 to the right.
    f.drag({{shown.left + 5, shown.top + 5},
            {shown.left + 20, shown.top + 5},
            {shown.left + 35, shown.top + 5}});
    const memo::MemoObject* moved = f.layer.find_object(ref);
    EXPECT_EQ(moved->GetBounds(), (memo::Rect{shown.left + 30, shown.top, shown.right + 30, shown.bottom}));
    EXPECT_EQ(f.layer.shown_bounds(ref), moved->GetBounds());
    ASSERT_TRUE(moved->anchor());
    EXPECT_EQ(moved->anchor()->start.recorded, (memo::Point{shown.left + 30, shown.top}));

    // Undo puts back the stored geometry and the anchor of before: shown on the words again.
    f.host.undo.undo(f.store);
    f.layer.object_changed(ref);
    EXPECT_EQ(f.layer.shown_bounds(ref), shown);
}

TEST(PageAnchors, AnswersThatComeLateOrForAnotherTextChangeNothingWrong) {
    {
        // An anchor that comes after a commit went out dates its object again: the server's
        // copy, without it, does not win the next merge.
        AnchoredPage f;
        f.view.queue_answers = true;
        const layer::ObjectRef ref = f.draw_box({2, 3});
        EXPECT_FALSE(f.layer.find_object(ref)->has_anchor());
        f.now = 7000;
        f.view.answer_all();
        ASSERT_TRUE(f.layer.find_object(ref)->has_anchor());
        EXPECT_EQ(f.layer.find_object(ref)->time(), 7000);
    }
    AnchoredPage f;
    const layer::ObjectRef ref = f.draw_box({0, 0});
    const memo::Rect drawn = f.layer.find_object(ref)->GetBounds();

    // The text changes while the request for boxes is on its way: the page answers for
    // another text generation, and the round reads the text again before it places.
    f.view.queue_answers = true;
    f.page.relayout(40, 8, 16);
    f.reflow();
    std::string utf8;
    for (char32_t c : f.page.text) tarn::append_utf8(utf8, c);
    f.page.set_text("A new first sentence of the page. " + utf8);
    EXPECT_FALSE(f.layer.anchors().settled());
    for (int i = 0; i < 10 && !f.view.answers.empty(); ++i) f.view.answer_all();
    EXPECT_TRUE(f.layer.anchors().settled());
    const std::size_t at = f.layer.find_object(ref)->anchor()->start.position->first + 34;
    EXPECT_EQ(top_left(*f.layer.shown_bounds(ref)), top_left(f.page.char_box(at)));

    // A document that went before its answers came: they find nobody.
    f.page.relayout(60, 8, 16);
    f.reflow();
    f.view.top.reset();
    f.layer.geometry_changed();
    f.view.answer_all();
    EXPECT_EQ(f.layer.find_object(ref)->GetBounds(), drawn);
}

}  // namespace
