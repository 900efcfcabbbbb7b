// The drawing path on a page holding 10,000 strokes of 20 points, each operation next to the
// same operation on a page holding only the object it works on (argument 0: that page,
// 1: the full one):
// - one mouse move of a freehand stroke, with the feedback it asks for painted;
// - a hit test of the select tool (a press on empty page space tests every object);
// - the undo of a move, with the tiles it damaged painted again.
// Goals: a freehand move under 2 ms and within 1.2 times the empty page; a hit test under
// 1 ms. Run: build/bin/bench_drawing
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "LongPage.h"
#include "foundation/image/CairoInterop.h"
#include "layer/edit/EditCommands.h"
#include "layer/edit/EditModes.h"
#include "layer/edit/FreehandTool.h"
#include "layer/edit/LayerHost.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/UndoStack.h"
#include "layer/render/ObjectPainter.h"
#include "layer/render/TileRenderer.h"
#include "memo/LocalMemoStore.h"
#include "memo/StrokeObject.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

namespace {

using long_page::random_stroke;

const std::string kAddress = "http://bench.test/long";
// The view shows page rows 9800 .. 10824.
constexpr std::int32_t kScroll = 9800;

class PageView : public layer::DocumentView {
public:
    PageView() {
        top_.id = 1;
        top_.url = kAddress;
        top_.frame_rect = {0, 0, 1280, 1024};
        top_.frame_box = {0, 0, 1295, 1039};
        top_.scroll_offset = {0, kScroll};
        top_.page_width = long_page::kPageWidth;
        top_.page_height = long_page::kPageHeight;
    }
    const layer::FrameDocument* top_document() const override { return &top_; }
    void set_geometry_handler(std::function<void()>) override {}
    void put_tile(layer::DocumentId, memo::Point, const tarn::RasterImage&) override {}
    void drop_tile(layer::DocumentId, memo::Point) override {}
    void clear_tiles(layer::DocumentId) override {}
    void set_marks(layer::DocumentId, const std::vector<layer::Mark>&) override {}
    void hide_tiles(bool, std::function<void()> done) override { done(); }
    void when_painted(std::function<void()> done) override { done(); }
    void snapshot_page(bool, std::function<void(tarn::RasterImage)>) override {}
    void snapshot_document(std::function<void(tarn::RasterImage)>) override {}

private:
    layer::FrameDocument top_;
};

// The tab around the layer; the overlay's repaints are kept to be painted by the benchmark.
class Tab : public layer::LayerHost, public layer::ToolServices {
public:
    explicit Tab(memo::LocalMemoStore& store) : store_(store) {}
    layer::DrawTool* tool = nullptr;
    layer::UndoStack undo;
    std::vector<memo::Rect> repaints;

    memo::LocalMemoStore& memo_store() override { return store_; }
    layer::DrawTool* current_tool() const override { return tool; }
    std::string user_name() const override { return "bench"; }
    std::uint32_t tick_ms() const override { return 0; }
    layer::UndoStack& undo_stack() override { return undo; }
    std::int32_t view_width() const override { return 1280; }
    std::optional<std::string> link_at(const memo::TextBoxObject&, memo::Point) override { return std::nullopt; }
    void open_link(const std::string&) override {}
    void focus_layer() override {}
    void repaint_feedback(const std::optional<memo::Rect>& client) override {
        repaints.push_back(client.value_or(memo::Rect{0, 0, 1280, 1024}));
    }
    std::uint32_t text_size() const override { return 2; }
    std::uint32_t default_text_size() const override { return 2; }
    void apply_page_layout(const layer::PageLayout&) override {}

    void switch_mode(layer::EditMode) override {}
    void set_cursor(layer::ToolCursor) override {}
    void edit_text(const layer::TextEditRequest&, std::function<void(std::optional<std::string>)>) override {}
    void finish_text_edit() override {}
    void show_message(const std::string&) override {}
    bool ask_yes_no(const std::string&) override { return false; }

private:
    memo::LocalMemoStore& store_;
};

// A page (full or holding just one stroke in the view) with its layer, tiles built for the view.
struct Page : layer::EditCommandsHost {
    testing_support::TempDir dir;
    testing_support::NullStoreHost store_host;
    memo::LocalMemoStore store{dir.path(), store_host};
    Tab tab{store};
    PageView view;
    layer::TileRenderer renderer{nullptr};
    layer::PageLayer layer{view, tab, renderer};
    layer::EditCommands commands{*this, renderer.painter()};
    // A stroke in the middle of the view.
    layer::ObjectRef in_view;

    explicit Page(bool full) {
        memo::MemoPackage* package = store.package_for(kAddress, true);
        if (full) {
            std::mt19937 random(long_page::kSeed);
            for (int i = 0; i < long_page::kStrokes; ++i) package->add_object(random_stroke(random));
        }
        std::mt19937 random(7);
        auto stroke = random_stroke(random);
        stroke->MoveBy(640 - stroke->points[0].x, kScroll + 500 - stroke->points[0].y);
        in_view = {package->address, package->add_object(std::move(stroke))->id()};
        layer.document_completed(false);
    }

    // layer::EditCommandsHost
    layer::PageLayer* active_layer() override { return &layer; }
    layer::DrawTool* current_tool() const override { return tab.tool; }
    void page_command(layer::EditCommand) override {}
    layer::SystemClipboard& clipboard() override { std::abort(); }
    layer::ToolServices& tool_services() override { return tab; }
};

void BM_FreehandMove(benchmark::State& state) {
    Page page(state.range(0) != 0);
    layer::FreehandTool tool(page.tab, page.renderer.painter());
    page.tab.tool = &tool;
    tool.Attach(&page.layer);
    tool.Activate();
    // The overlay the feedback is painted on.
    tarn::RasterImage overlay;
    tarn::CairoSurfacePtr surface = tarn::create_drawing_surface(overlay, 1280, 1024);
    cairo_t* cr = cairo_create(surface.get());
    int step = 0;
    for (auto _ : state) {
        if (step % 100 == 0) {
            // A new stroke every 100 moves: strokes of usual length.
            state.PauseTiming();
            tool.OnLButtonUp(0, 0, 0);
            page.tab.undo.undo(page.store);
            page.layer.packages_replaced();
            tool.OnLButtonDown(0, 300, 300);
            state.ResumeTiming();
        }
        ++step;
        const std::int32_t x = 300 + (step % 100) * 5;
        const std::int32_t y = 300 + ((step / 7) % 2) * 20;
        page.tab.repaints.clear();
        tool.OnMouseMove(layer::kLeftHeld, x, y);
        for (const memo::Rect& clip : page.tab.repaints) {
            cairo_save(cr);
            cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            page.layer.draw_feedback(cr, clip);
            cairo_restore(cr);
        }
        cairo_surface_flush(surface.get());
        benchmark::DoNotOptimize(overlay.data());
    }
    cairo_destroy(cr);
}

void BM_SelectHitTest(benchmark::State& state) {
    Page page(state.range(0) != 0);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, 1279), y(0, 1023);
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::optional<layer::ObjectRef> hit = page.layer.HitObject({x(random), y(random)});
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_UndoMove(benchmark::State& state) {
    Page page(state.range(0) != 0);
    layer::FreehandTool tool(page.tab, page.renderer.painter());
    page.tab.tool = &tool;  // a tool mode: undo is the layer's
    for (auto _ : state) {
        state.PauseTiming();
        page.layer.edits().NoteModification(page.in_view);
        page.layer.find_object(page.in_view)->MoveBy(30, 20);
        page.layer.object_changed(page.in_view);
        state.ResumeTiming();
        page.commands.undo();
    }
}

}  // namespace

BENCHMARK(BM_FreehandMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectHitTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
