#include <gtest/gtest.h>

#include "layer/edit/DocumentTree.h"

using layer::DocumentReport;
using layer::DocumentTree;
using layer::FrameDocument;

namespace {

// A report of a document whose viewport is width x height (15 more with scroll bars).
DocumentReport report(layer::DocumentId id, std::vector<std::int32_t> path, std::int32_t width, std::int32_t height,
                      memo::Point scroll, std::vector<DocumentReport::Frame> frames = {}) {
    DocumentReport r;
    r.id = id;
    r.url = "http://host/" + std::to_string(id);
    r.path = std::move(path);
    r.client_width = width;
    r.client_height = height;
    r.view_width = width + 15;
    r.view_height = height + 15;
    r.scroll = scroll;
    r.scroll_width = 5000;
    r.scroll_height = 5000;
    r.frames = std::move(frames);
    return r;
}

DocumentReport::Frame frame(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {index, memo::Rect{x, y, x + w, y + h}};
}

TEST(DocumentTree, ClientAndPagePointsConvertForTheTopDocumentAndAFrame) {
    DocumentTree tree;
    // The top document is scrolled down 500 pixels; its frame sits at (50, 60) of its
    // viewport and is itself scrolled by (5, 30).
    tree.update(report(1, {}, 800, 600, {0, 500}, {frame(0, 50, 60, 200, 150)}));
    tree.update(report(2, {0}, 185, 150, {5, 30}));
    const FrameDocument* top = tree.top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->frame_rect, (memo::Rect{0, 0, 800, 600}));
    EXPECT_EQ(top->PageOrigin(), (memo::Point{0, -500}));
    EXPECT_EQ(top->to_page({10, 10}), (memo::Point{10, 510}));
    EXPECT_EQ(top->to_client({10, 510}), (memo::Point{10, 10}));

    ASSERT_EQ(top->frames.size(), 1u);
    const FrameDocument& inner = top->frames[0];
    EXPECT_EQ(inner.url, "http://host/2");
    EXPECT_EQ(inner.frame_rect, (memo::Rect{50, 60, 235, 210}));  // without its scroll bar
    EXPECT_EQ(inner.frame_box, (memo::Rect{50, 60, 250, 210}));   // the frame's content box
    EXPECT_EQ(inner.to_page({60, 70}), (memo::Point{15, 40}));
    EXPECT_EQ(inner.to_client({15, 40}), (memo::Point{60, 70}));
}

TEST(DocumentTree, FramesNestAndShowOnlyInsideTheirParents) {
    DocumentTree tree;
    tree.update(report(1, {}, 800, 600, {}, {frame(0, 700, 100, 300, 300)}));
    tree.update(report(2, {0}, 285, 285, {}, {frame(1, 10, 20, 100, 100)}));
    tree.update(report(3, {0, 1}, 100, 100, {}));
    const FrameDocument* top = tree.top();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->frames.size(), 1u);
    const FrameDocument& middle = top->frames[0];
    // Most of the frame hangs over the top document's right edge: its box is cut there.
    EXPECT_EQ(middle.frame_box, (memo::Rect{700, 100, 800, 400}));
    ASSERT_EQ(middle.frames.size(), 1u);
    EXPECT_EQ(middle.frames[0].frame_rect, (memo::Rect{710, 120, 810, 220}));
    EXPECT_EQ(middle.frames[0].frame_box, (memo::Rect{710, 120, 800, 220}));
}

TEST(DocumentTree, OnlyDocumentsTheirParentsListAreShownAndTheNewestReportWins) {
    DocumentTree tree;
    EXPECT_EQ(tree.top(), nullptr) << "nothing before the top document reports";
    tree.update(report(2, {0}, 100, 100, {}));
    EXPECT_EQ(tree.top(), nullptr);

    tree.update(report(1, {}, 800, 600, {}));
    ASSERT_NE(tree.top(), nullptr);
    EXPECT_TRUE(tree.top()->frames.empty()) << "a frame the top document does not list";

    tree.update(report(1, {}, 800, 600, {}, {frame(0, 0, 0, 100, 100)}));
    ASSERT_EQ(tree.top()->frames.size(), 1u);
    EXPECT_EQ(tree.top()->frames[0].id, 2u);
    // The frame navigated: its new document reports under the same path.
    tree.update(report(7, {0}, 100, 100, {}));
    EXPECT_EQ(tree.top()->frames[0].id, 7u);
    tree.remove(7);
    EXPECT_EQ(tree.top()->frames[0].id, 2u);
    tree.remove(2);
    EXPECT_TRUE(tree.top()->frames.empty());

    // A new page: the old top document's scroll position is forgotten with it.
    tree.update(report(1, {}, 800, 600, {0, 300}));
    tree.update(report(9, {}, 800, 600, {}));
    EXPECT_EQ(tree.top()->id, 9u);
    tree.clear();
    EXPECT_EQ(tree.top(), nullptr);
}

}  // namespace
