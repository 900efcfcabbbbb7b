#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "layer/edit/FrameDocument.h"
#include "layer/export/PageComposer.h"
#include "layer/render/Box.h"
#include "layer/webext/GObjectRef.h"

namespace layer {

class TileRenderer;

// Writes a picture of a tab's page with its memos as a PNG file: the whole page, or one page
// rectangle of it (printing a selected area).
//
// The page comes from the engine with the memo tiles hidden, and the memos of the top
// document and its frames are painted over it by our renderer at their page coordinates, so
// the picture does not depend on which tiles the page holds. A page up to kSnapshotLimit
// pixels a side is one full-document snapshot; a larger one (cairo cannot hold it) is
// visited tile by tile: the top document is scrolled to each tile, the visible region is
// taken, and the scroll position is restored at the end. Before the first scroll the caller
// may cover the view with a still picture of what it shows (`Request::cover`), so the user
// never sees the page move; after the first row of tiles the page's fixed and sticky
// elements are hidden (and shown again at the end), so they appear once, where they are at
// the top of the page, instead of on every screen. Either way the picture is composed
// in bands of rows and written row by row (PngRowWriter), never held whole, to a temporary
// file renamed into place at the end: a failed capture leaves the old file as it was.
//
// Lifetime: `start` returns at once; the capture keeps itself and a reference on the view
// alive until it has finished and `done` has run (from the main loop); `cancel` ends it early
// (the scroll restored, no file left behind, `done` gets Cancelled). The renderer and
// whatever `lookup` reaches must outlive it. A view that goes away meanwhile fails the
// capture. UI thread only.
class PageCapture : public std::enable_shared_from_this<PageCapture> {
public:
    enum class Outcome {
        Written,
        NoPage,        // the page has not reported its documents
        TooLarge,      // over CaptureSize::kMaxCapturePixels, or a band that cannot be held
        EngineFailed,  // a snapshot or a scroll failed
        WriteFailed,   // the file could not be written
        Cancelled,     // `cancel` was called
    };

    struct Request {
        std::string path;         // UTF-8
        std::optional<Box> area;  // page rectangle; none: the whole page
        // Steps done of the total (tiles; 1 for a single snapshot), from the main loop; the
        // last call has done == total. May be empty.
        std::function<void(std::int64_t done, std::int64_t total)> progress = {};
        // The tiled path only, before the first scroll: what the view shows (borrowed for
        // the call), to be shown over the view until `uncover`; the capture goes on when
        // `ready` is called (once the still picture is on the screen). Empty: no cover.
        std::function<void(cairo_surface_t* shown, std::function<void()> ready)> cover = {};
        // After the scroll position is restored, before `done`. May be empty.
        std::function<void()> uncover = {};
    };

    // Cairo's limit on a surface side.
    static constexpr std::int32_t kDefaultSnapshotLimit = 32767;

    // `top` is the geometry the page last reported (copied). `done` may be empty. The answer
    // may be kept to cancel the capture, or dropped.
    static std::shared_ptr<PageCapture> start(WebKitWebView* view, const FrameDocument& top,
                                              TileRenderer& renderer, PackageLookup lookup, Request request,
                                              std::function<void(Outcome)> done);

    // The page size a capture of `top` covers: the top document's scroll size, at least as
    // tall as its frame.
    static Box page_box(const FrameDocument& top);

    // Pages larger than this a side take the tiled path (tests lower it to reach that path
    // with small pages). Process-wide; UI thread only.
    static void set_snapshot_limit(std::int32_t limit);

    // Stops the capture at its next step; nothing once it has finished.
    void cancel() { cancel_requested_ = true; }

    ~PageCapture();

private:
    PageCapture(WebKitWebView* view, const FrameDocument& top, TileRenderer& renderer, PackageLookup lookup,
                Request request, std::function<void(Outcome)> done);

    struct Writer;

    void begin();
    void take_cover(std::function<void()> next);
    void hide_tiles(bool hidden, std::function<void()> next);
    void hide_fixed(bool hidden, std::function<void()> next);
    void report_progress();
    void whole_snapshot();
    void on_cover_snapshot(cairo_surface_t* surface, std::function<void()> next);
    void on_whole_snapshot(cairo_surface_t* surface);
    void next_tile();
    void scroll_to(std::int64_t x, std::int64_t y,
                   std::function<void(bool, std::int64_t, std::int64_t)> next);
    void on_tile_snapshot(cairo_surface_t* surface, std::int64_t scroll_x, std::int64_t scroll_y);
    void write_band();
    void finish(Outcome outcome);
    void deliver(Outcome outcome);

    static void on_message_reply(GObject* source, GAsyncResult* result, gpointer data);
    static void on_script(GObject* source, GAsyncResult* result, gpointer data);
    static void on_fixed_script(GObject* source, GAsyncResult* result, gpointer data);
    static void on_snapshot(GObject* source, GAsyncResult* result, gpointer data);

    GObjectRef<WebKitWebView> view_;
    GObjectRef<GCancellable> cancellable_;
    FrameDocument top_;
    TileRenderer& renderer_;
    Request request_;
    std::function<void(Outcome)> done_;
    PageComposer composer_;
    Box area_;
    std::unique_ptr<Writer> writer_;
    bool tiles_hidden_ = false;
    bool fixed_hidden_ = false;
    bool covered_ = false;
    bool finished_ = false;
    bool cancel_requested_ = false;
    std::int64_t steps_done_ = 0;
    // The tiled path: the tile size, the steps of each direction relative to the area, the
    // current row and column, and the band of rows being filled.
    std::int32_t tile_width_ = 0;
    std::int32_t tile_height_ = 0;
    std::vector<std::int32_t> xs_;
    std::vector<std::int32_t> ys_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    std::int64_t rows_done_ = 0;  // area rows written so far
    tarn::RasterImage band_;
    Box band_rect_;
    // Holds the capture while an engine call is on its way.
    std::shared_ptr<PageCapture> keep_;
};

}  // namespace layer
