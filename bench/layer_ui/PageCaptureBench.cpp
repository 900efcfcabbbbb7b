// Saving a long page as a picture through the tiled path (the Python reference's longest
// page, about 68,000 px, when python3.11-doc is installed; a generated page as tall
// otherwise), next to the floor measured in the same run: one full-document engine snapshot
// of a page as tall as cairo allows (32767 px). Needs a display (Xvfb will do); prints
// nothing without one.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "layer/render/TileRenderer.h"
#include "layer/ui/PageCapture.h"
#include "layer/ui/WebKitDocumentView.h"

namespace {

constexpr char kLongReference[] = "/usr/share/doc/python3.11/html/library/stdtypes.html";
constexpr int kLongHeight = 68000;

struct Page {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::unique_ptr<layer::WebKitDocumentView> documents;
};

Page* long_page = nullptr;
Page* limit_page = nullptr;
layer::TileRenderer* renderer = nullptr;

void spin_until(const bool& done) {
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

std::string generated_page(int height) {
    // Text at every 20 px, so the engine has something to paint on every screen.
    return "<!DOCTYPE html><body style='margin:0;font:14px sans-serif'><div style='height:" +
           std::to_string(height) + "px;background:repeating-linear-gradient(#fff 0 18px,#eef 18px 20px)'>" +
           "<div style='position:sticky;top:0;height:40px;background:#336'></div></div></body>";
}

// Loads into a window of its own and waits until the layer has the page's full height.
void open(Page& page, WebKitWebContext* context, const std::string& uri, const std::string& html) {
    page.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    page.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(page.window), 1280, 1000);
    gtk_container_add(GTK_CONTAINER(page.window), GTK_WIDGET(page.view));
    gtk_widget_show_all(page.window);
    page.documents = std::make_unique<layer::WebKitDocumentView>(page.view);
    bool loaded = false;
    const gulong handler = g_signal_connect(
        page.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
        }),
        &loaded);
    if (html.empty())
        webkit_web_view_load_uri(page.view, uri.c_str());
    else
        webkit_web_view_load_html(page.view, html.c_str(), uri.c_str());
    spin_until(loaded);
    g_signal_handler_disconnect(page.view, handler);
    // The geometry that arrives after the load has the final height.
    bool measured = false;
    page.documents->set_geometry_handler([&] {
        const layer::FrameDocument* top = page.documents->top_document();
        measured = measured || (top != nullptr && top->page_height > 2000);
    });
    spin_until(measured);
    page.documents->set_geometry_handler(nullptr);
}

// The whole long page written as a PNG through the tiled path.
void BM_SaveLongPage(benchmark::State& state) {
    const std::string path =
        std::filesystem::temp_directory_path() / ("pelko-capture-bench-" + std::to_string(getpid()) + ".png");
    const layer::FrameDocument top = *long_page->documents->top_document();
    std::int64_t tiles = 0;
    for (auto _ : state) {
        bool done = false;
        layer::PageCapture::Outcome outcome = layer::PageCapture::Outcome::EngineFailed;
        layer::PageCapture::Request request{path, std::nullopt};
        request.progress = [&tiles](std::int64_t, std::int64_t total) { tiles = total; };
        layer::PageCapture::start(
            long_page->view, top, *renderer, [](const std::string&) { return nullptr; }, std::move(request),
            [&](layer::PageCapture::Outcome result) {
                outcome = result;
                done = true;
            });
        spin_until(done);
        if (outcome != layer::PageCapture::Outcome::Written) state.SkipWithError("capture failed");
    }
    std::error_code ec;
    state.counters["page_px"] = static_cast<double>(top.page_height);
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["png_MB"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1e6;
    // PELKO_CAPTURE_KEEP names a file that keeps the last picture, to look at.
    if (const char* keep = std::getenv("PELKO_CAPTURE_KEEP")) std::filesystem::rename(path, keep, ec);
    std::filesystem::remove(path, ec);
}

// Floor: one full-document snapshot of a page of cairo's largest height.
void BM_FullDocumentSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        bool done = false;
        webkit_web_view_get_snapshot(
            limit_page->view, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                cairo_surface_t* surface =
                    webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                if (surface != nullptr) cairo_surface_destroy(surface);
                *static_cast<bool*>(data) = true;
            },
            &done);
        spin_until(done);
    }
    state.counters["page_px"] = static_cast<double>(limit_page->documents->top_document()->page_height);
}

BENCHMARK(BM_SaveLongPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullDocumentSnapshot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::printf("no display: nothing measured\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_web_extensions_directory(context, PELKO_WEB_EXTENSIONS_DIR);
    layer::TileRenderer tiles(nullptr);
    renderer = &tiles;
    Page long_state, limit_state;
    if (std::filesystem::exists(kLongReference))
        open(long_state, context, std::string("file://") + kLongReference, "");
    else
        open(long_state, context, "file:///long.html", generated_page(kLongHeight));
    open(limit_state, context, "file:///limit.html",
         generated_page(layer::PageCapture::kDefaultSnapshotLimit));
    long_page = &long_state;
    limit_page = &limit_state;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    long_state.documents.reset();
    limit_state.documents.reset();
    gtk_widget_destroy(long_state.window);
    gtk_widget_destroy(limit_state.window);
    g_object_unref(context);
    return 0;
}
