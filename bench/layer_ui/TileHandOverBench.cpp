// What it costs to hand a memo tile to the page: the UI-side message (copying the pixels
// into it), and the whole trip (message, web process, putImageData, the page painted),
// next to floors measured in the same run: copying a tile's bytes, and a round trip to the
// page that carries no tile. Needs a display (Xvfb will do); prints nothing without one.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/image/RasterImage.h"
#include "layer/ui/WebKitDocumentView.h"

namespace {

constexpr std::int32_t kTile = 512;

struct Page {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    layer::WebKitDocumentView* documents = nullptr;
    tarn::RasterImage tile;
};

Page* page = nullptr;

void spin_until(const bool& done) {
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

void painted_round_trip() {
    bool done = false;
    page->documents->when_painted([&] { done = true; });
    spin_until(done);
}

layer::DocumentId top_id() { return page->documents->top_document()->id; }

// Floor: the bytes of one tile copied once.
void BM_CopyTileBytes(benchmark::State& state) {
    std::vector<std::uint8_t> target(page->tile.byte_size());
    for (auto _ : state) {
        std::memcpy(target.data(), page->tile.data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * target.size()));
}

// The UI thread's share of a hand-over: the message with the pixels, queued to the page.
void BM_PutTileMessage(benchmark::State& state) {
    const layer::DocumentId id = top_id();
    std::int32_t y = 0;
    for (auto _ : state) {
        page->documents->put_tile(id, {0, y}, page->tile);
        y = (y + kTile) % (kTile * 8);
    }
    painted_round_trip();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page->tile.byte_size()));
}

// Baseline of the whole trip: a round trip to the page until it painted, no tile.
void BM_PaintedRoundTrip(benchmark::State& state) {
    for (auto _ : state) painted_round_trip();
}

// The whole trip with `range(0)` tiles: message, web process, putImageData, painted.
void BM_TilesToScreen(benchmark::State& state) {
    const layer::DocumentId id = top_id();
    const std::int64_t tiles = state.range(0);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < tiles; ++i)
            page->documents->put_tile(id, {static_cast<std::int32_t>((i % 2) * kTile),
                                           static_cast<std::int32_t>((i / 2) * kTile)},
                                      page->tile);
        painted_round_trip();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tiles * page->tile.byte_size()));
}

BENCHMARK(BM_CopyTileBytes);
BENCHMARK(BM_PutTileMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintedRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_TilesToScreen)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::printf("no display: nothing measured\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_web_extensions_directory(context, PELKO_WEB_EXTENSIONS_DIR);
    Page state;
    state.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(state.window), 1280, 1000);
    gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(state.view));
    gtk_widget_show_all(state.window);
    state.documents = new layer::WebKitDocumentView(state.view);
    state.tile.create(kTile, kTile);
    for (std::int32_t y = 0; y < kTile; ++y)
        for (std::int32_t x = 0; x < kTile; ++x) {
            std::uint8_t* p = state.tile.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 200;
            p[3] = (x / 16 + y / 16) % 2 == 0 ? 255 : 0;
        }
    page = &state;

    webkit_web_view_load_html(state.view, "<body style='margin:0;height:20000px'></body>", "file:///bench.html");
    bool ready = false;
    state.documents->set_geometry_handler([&] { ready = ready || state.documents->top_document() != nullptr; });
    spin_until(ready);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete state.documents;
    gtk_widget_destroy(state.window);
    g_object_unref(context);
    return 0;
}
