#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TextPage.h"
#include "layer/edit/DocumentView.h"
#include "layer/edit/DrawTool.h"
#include "layer/edit/LayerHost.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/UndoStack.h"
#include "layer/render/TileRenderer.h"
#include "memo/LocalMemoStore.h"
#include "memo/PrimitiveObject.h"
#include "memo/TextBoxObject.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

namespace layer_testing {

using layer::DocumentId;
using layer::FrameDocument;

// A page whose documents the test places by hand; records what the layer sends to it.
class FakeDocumentView : public layer::DocumentView {
public:
    struct Tile {
        DocumentId document;
        memo::Point origin;
        std::int32_t width;
        std::int32_t height;
    };

    std::optional<FrameDocument> top;
    std::vector<Tile> tiles_put;
    std::vector<Tile> tiles_dropped;
    std::vector<std::pair<DocumentId, std::vector<layer::Mark>>> marks;
    std::vector<memo::Point> scrolls;  // page points the top document was scrolled to
    int snapshots = 0;
    // What a snapshot with the layer shows (the thumbnail is made from it), and the whole
    // top document without it.
    tarn::RasterImage shown;
    tarn::RasterImage bare;  // without the layer
    tarn::RasterImage whole_document;
    int document_snapshots = 0;
    // With `queue_answers`, the page answers (paints, snapshots) wait until `answer_all`, as a
    // real page's come later: a document can go, or the page move, before they arrive.
    bool queue_answers = false;
    std::vector<std::function<void()>> answers;
    void answer_all() {
        std::vector<std::function<void()>> due;
        due.swap(answers);
        for (auto& answer : due) answer();
    }

    const FrameDocument* top_document() const override { return top ? &*top : nullptr; }
    void set_geometry_handler(std::function<void()>) override {}
    void put_tile(DocumentId document, memo::Point origin, const tarn::RasterImage& pixels) override {
        tiles_put.push_back({document, origin, pixels.width(), pixels.height()});
    }
    void drop_tile(DocumentId document, memo::Point origin) override { tiles_dropped.push_back({document, origin, 0, 0}); }
    void clear_tiles(DocumentId) override {}
    void set_marks(DocumentId document, const std::vector<layer::Mark>& list) override {
        marks.emplace_back(document, list);
    }
    void scroll_to(memo::Point page_point) override { scrolls.push_back(page_point); }
    void hide_tiles(bool, std::function<void()> done) override { answer(std::move(done)); }
    void when_painted(std::function<void()> done) override { answer(std::move(done)); }
    void snapshot_page(bool with_layer, std::function<void(tarn::RasterImage)> done) override {
        ++snapshots;
        if (done) answer([done, pixels = with_layer ? shown : bare] { done(pixels); });
    }
    void snapshot_document(std::function<void(tarn::RasterImage)> done) override {
        ++document_snapshots;
        if (done) answer([done, pixels = whole_document] { done(pixels); });
    }

    // The page's text for anchors; without one the page answers nothing. Answers are
    // what the page is when it answers (queued: when `answer_all` runs).
    TextPage* text_page = nullptr;
    void record_anchors(DocumentId, const std::vector<memo::Point>& points,
                        std::function<void(std::vector<layer::RecordedPoint>)> done) override {
        answer([this, points, done] {
            done(text_page ? text_page->anchors(points) : std::vector<layer::RecordedPoint>{});
        });
    }
    void document_text(DocumentId, std::function<void(layer::DocumentText)> done) override {
        answer([this, done] { done(text_page ? text_page->document_text() : layer::DocumentText{}); });
    }
    void text_boxes(DocumentId, std::uint32_t generation, const layer::BoxRequest& request,
                    std::function<void(layer::BoxAnswer)> done) override {
        answer([this, generation, request, done] {
            done(text_page ? text_page->boxes(generation, request) : layer::BoxAnswer{});
        });
    }
    void set_reflow_handler(std::function<void(DocumentId, std::uint32_t, std::uint32_t)> handler) override {
        reflow_handler = std::move(handler);
    }
    // The page tells of a change of its text or layout.
    void reflowed(DocumentId document) {
        if (reflow_handler && text_page)
            reflow_handler(document, text_page->text_generation, text_page->layout_generation);
    }
    std::function<void(DocumentId, std::uint32_t, std::uint32_t)> reflow_handler;

private:
    void answer(std::function<void()> done) {
        if (!done) return;
        if (queue_answers)
            answers.push_back(std::move(done));
        else
            done();
    }
};

// The tab and application around the layer, as plain fields.
class FakeLayerHost : public layer::LayerHost {
public:
    explicit FakeLayerHost(memo::LocalMemoStore& store) : store_(store) {}

    layer::DrawTool* tool = nullptr;
    layer::UndoStack undo;
    std::int32_t width = 1024;
    std::vector<std::optional<memo::Rect>> feedback_repaints;
    std::string user = "me";
    std::uint32_t tick = 1000;
    std::uint32_t current_text_size = 2;
    std::uint32_t configured_text_size = 2;
    std::vector<std::string> opened;
    std::vector<layer::PageLayout> layouts;
    std::vector<std::pair<int, layer::ObjectRef>> bound;
    int unbound = 0;
    int focused = 0;
    // Link lines: every text box line is one 100 x 20 link from (left + 8, top + 8).
    std::function<std::optional<std::string>(const memo::TextBoxObject&, memo::Point)> links =
        [](const memo::TextBoxObject& box, memo::Point p) -> std::optional<std::string> {
        const memo::Rect line{box.rect().left + 8, box.rect().top + 8, box.rect().left + 108, box.rect().top + 28};
        if (line.contains(p) && box.text.rfind("http:", 0) == 0) return box.text;
        return std::nullopt;
    };

    memo::LocalMemoStore& memo_store() override { return store_; }
    layer::DrawTool* current_tool() const override { return tool; }
    std::string user_name() const override { return user; }
    std::uint32_t tick_ms() const override { return tick; }
    layer::UndoStack& undo_stack() override { return undo; }
    std::int32_t view_width() const override { return width; }
    std::optional<std::string> link_at(const memo::TextBoxObject& box, memo::Point p) override { return links(box, p); }
    void open_link(const std::string& address) override { opened.push_back(address); }
    void focus_layer() override { ++focused; }
    void repaint_feedback(const std::optional<memo::Rect>& client) override { feedback_repaints.push_back(client); }
    std::uint32_t text_size() const override { return current_text_size; }
    std::uint32_t default_text_size() const override { return configured_text_size; }
    void apply_page_layout(const layer::PageLayout& layout) override { layouts.push_back(layout); }
    void bind_panel(int panel, const layer::ObjectRef& object) override { bound.emplace_back(panel, object); }
    void unbind_panel() override { ++unbound; }

private:
    memo::LocalMemoStore& store_;
};

// A tool that records what it was asked and answers `pass` from every mouse operation.
class RecordingTool : public layer::DrawTool {
public:
    std::vector<std::string> calls;
    bool pass = false;
    layer::PageLayer* attached = nullptr;

    void DrawFeedback(cairo_t*, const FrameDocument&, const memo::Rect&) override { calls.push_back("DrawFeedback"); }
    void Activate() override { calls.push_back("Activate"); }
    void Deactivate() override { calls.push_back("Deactivate"); }
    void Attach(layer::PageLayer* layer) override {
        attached = layer;
        calls.push_back("Attach");
    }
    void Delete() override { calls.push_back("Delete"); }
    bool OnMouseMove(std::uint32_t f, std::int32_t x, std::int32_t y) override { return record("Move", f, x, y); }
    bool OnLButtonDown(std::uint32_t f, std::int32_t x, std::int32_t y) override { return record("LDown", f, x, y); }
    bool OnLButtonUp(std::uint32_t f, std::int32_t x, std::int32_t y) override { return record("LUp", f, x, y); }
    bool OnRButtonDown(std::uint32_t f, std::int32_t x, std::int32_t y) override { return record("RDown", f, x, y); }
    bool OnRButtonUp(std::uint32_t f, std::int32_t x, std::int32_t y) override { return record("RUp", f, x, y); }
    bool OnMButtonDown(std::uint32_t f, std::int32_t x, std::int32_t y) override { return record("MDown", f, x, y); }
    bool OnMButtonUp(std::uint32_t f, std::int32_t x, std::int32_t y) override { return record("MUp", f, x, y); }

private:
    bool record(const char* name, std::uint32_t flags, std::int32_t x, std::int32_t y) {
        calls.push_back(std::string(name) + " " + std::to_string(flags) + " " + std::to_string(x) + "," +
                        std::to_string(y));
        return pass;
    }
};

// A document placed at `frame_rect` (its frame box the same plus 15 pixels of scroll bar
// right and below), scrolled by `scroll`.
inline FrameDocument document(DocumentId id, const std::string& url, memo::Rect frame_rect, memo::Point scroll = {}) {
    FrameDocument d;
    d.id = id;
    d.url = url;
    d.frame_rect = frame_rect;
    d.frame_box = {frame_rect.left, frame_rect.top, frame_rect.right + 15, frame_rect.bottom + 15};
    d.scroll_offset = scroll;
    d.page_width = 2000;
    d.page_height = 20000;
    return d;
}

inline std::unique_ptr<memo::PrimitiveObject> box(const memo::Rect& rect) {
    auto object = std::make_unique<memo::PrimitiveObject>();
    object->set_rect(rect);
    return object;
}

// A layer over a fake page, with a real memo store in a temporary folder.
struct LayerFixture {
    testing_support::TempDir dir;
    testing_support::NullStoreHost store_host;
    memo::LocalMemoStore store{dir.path(), store_host};
    FakeLayerHost host{store};
    FakeDocumentView view;
    layer::TileRenderer renderer{nullptr};
    layer::PageLayer layer{view, host, renderer};

    memo::MemoPackage& package(const std::string& url) { return *store.package_for(url, true); }
    // Adds an object to the page's package and answers how to name it.
    layer::ObjectRef add(const std::string& url, std::unique_ptr<memo::MemoObject> object) {
        memo::MemoPackage& p = package(url);
        memo::MemoObject* added = p.add_object(std::move(object));
        return {p.address, added->id()};
    }
};

}  // namespace layer_testing
