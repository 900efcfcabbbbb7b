/*
 * Writes a PNG of a web view's page, or of a requested area of it, with the memo tiles composed
 * over it. A page whose sides are both within the snapshot limit takes one full-document snapshot,
 * copied out band by band. A larger page is scrolled tile by tile with a script, the visible
 * region is snapshotted each time, and each row of tiles is assembled in band_ and written. Every
 * step is an asynchronous WebKit call whose callback data carries the next step. keep_ holds the
 * capture alive until deliver has run done_ from an idle callback. finish restores what was
 * hidden, commits or drops the file and scrolls back.
 */
#include "layer/ui/PageCapture.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <utility>

#include "foundation/image/ImageLimits.h"
#include "foundation/image/PngRowWriter.h"
#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"
#include "layer/export/CaptureSize.h"
#include "layer/export/TileWalk.h"
#include "layer/webext/LayerMessages.h"

namespace layer {

namespace {

// Process-wide limit for the full-document path; set_snapshot_limit never lets it go below 1.
std::int32_t snapshot_limit = PageCapture::kDefaultSnapshotLimit;

// Rows of the whole-page path are composed in bands of about this many pixels.
constexpr std::int64_t kBandPixels = std::int64_t{1} << 22;

// The isolated script world of our scrolling, out of reach of the page's own scripts.
constexpr char kScriptWorld[] = "pelko-export";

// Scrolls, waits until the scrolled page was painted (two animation frames) and answers where
// the page really went.
constexpr char kScrollScript[] =
    "window.scrollTo(x, y);"
    "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "return [Math.round(window.scrollX), Math.round(window.scrollY)];";

// Hides (hide = true) or shows again the top document's elements whose computed position is
// fixed or sticky, so that they appear on the first screen only. Like the layer's own tile
// hiding, it counts its hiders, and it keeps each element's own inline visibility to put it
// back. The list lives in our isolated world, where the page cannot reach it.
constexpr char kFixedScript[] =
    "const w = window;"
    "if (hide) {"
    "  w.pelkoFixedHiders = (w.pelkoFixedHiders || 0) + 1;"
    "  if (w.pelkoFixedHiders > 1) return w.pelkoFixed.length;"
    "  const found = [];"
    "  for (const e of document.querySelectorAll('*')) {"
    "    const p = getComputedStyle(e).position;"
    "    if (p === 'fixed' || p === 'sticky')"
    "      found.push([e, e.style.getPropertyValue('visibility'), "
    "e.style.getPropertyPriority('visibility')]);"
    "  }"
    "  for (const [e] of found) e.style.setProperty('visibility', 'hidden', 'important');"
    "  w.pelkoFixed = found;"
    "  return found.length;"
    "}"
    "if (!w.pelkoFixedHiders || --w.pelkoFixedHiders > 0) return 0;"
    "const found = w.pelkoFixed || [];"
    "w.pelkoFixed = null;"
    "for (const [e, v, p] of found) {"
    "  if (v) e.style.setProperty('visibility', v, p); else e.style.removeProperty('visibility');"
    "}"
    "return found.length;";

// Whole is the full-document snapshot, Tile is the visible region after a scroll, and Cover is the
// still picture handed to request_.cover before anything is hidden.
enum class SnapshotKind { Whole, Tile, Cover };

// Made with new for each snapshot request and owned by on_snapshot once the request completes;
// scroll_x and scroll_y record where a tile's scroll really landed.
struct SnapshotCall {
    PageCapture* capture;
    SnapshotKind kind;
    std::int64_t scroll_x;
    std::int64_t scroll_y;
    std::function<void()> next = {};  // the cover's
};

// Continuation of a scroll script, called with whether the answer was readable and the scroll
// position it reported.
struct ScriptCall {
    std::function<void(bool, std::int64_t, std::int64_t)> next;
};

// Continuation of a message or script whose answer carries nothing the next step needs.
struct ReplyCall {
    std::function<void()> next;
};

// Copies the page rectangle `wanted` (clipped to what the surface shows) from an ARGB32
// surface whose pixel (0, 0) shows page point (shown_x, shown_y) into the band, which shows
// `band_rect`. Transparent parts of the snapshot become white, as the page's canvas is.
void copy_from_surface(cairo_surface_t* surface, std::int64_t shown_x, std::int64_t shown_y,
                       const Box& wanted, tarn::RasterImage& band, const Box& band_rect) {
    // Flushing first makes any pending drawing visible in the data read below.
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    // Other formats are not read; the band keeps its white there.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr) return;
    const std::int64_t stride = cairo_image_surface_get_stride(surface);
    const Box shown = Box::sized(shown_x, shown_y, cairo_image_surface_get_width(surface),
                                 cairo_image_surface_get_height(surface));
    // Example: an 800×600 surface shown at (100, 0), wanted (0, 0, 1000, 2000) and band (0, 0,
    // 1000, 500) give the part (100, 0, 900, 500).
    const Box part = wanted.intersect(shown).intersect(band_rect);
    if (part.empty()) return;
    for (std::int64_t y = part.top; y < part.bottom; ++y) {
        // The source pointer moves from the shown origin to the part's row and left column, at 4
        // bytes per pixel.
        const unsigned char* s = data + (y - shown_y) * stride + (part.left - shown_x) * 4;
        std::uint8_t* d = band.pixel(static_cast<std::int32_t>(part.left - band_rect.left),
                                     static_cast<std::int32_t>(y - band_rect.top));
        for (std::int64_t x = part.left; x < part.right; ++x, s += 4, d += 4) {
            // Premultiplied over white: colour + (255 - alpha).
            const int alpha = format == CAIRO_FORMAT_RGB24 ? 255 : s[3];
            // A fully transparent pixel (alpha 0) becomes 255, white; a half-covered black pixel
            // (0, 0, 0, 128) becomes 127. Channels keep the order in which they are stored.
            d[0] = static_cast<std::uint8_t>(std::min(255, s[0] + 255 - alpha));
            d[1] = static_cast<std::uint8_t>(std::min(255, s[1] + 255 - alpha));
            d[2] = static_cast<std::uint8_t>(std::min(255, s[2] + 255 - alpha));
            // The band is always opaque.
            d[3] = 255;
        }
    }
}

// Bands start white, so any part no snapshot covers stays the page's white.
void fill_white(tarn::RasterImage& image) {
    if (image.data() != nullptr) std::fill(image.data(), image.data() + image.byte_size(), std::uint8_t{255});
}

}  // namespace

// The PNG rows stream into an atomic file, which becomes the real file only when finish commits
// it.
struct PageCapture::Writer {
    tarn::AtomicFileStream file;
    tarn::PngRowWriter png;

    explicit Writer(const std::string& path) : file(path) {}
};

// A limit of 0 or below becomes 1, which sends every page wider or higher than 1 pixel down the
// tile path.
void PageCapture::set_snapshot_limit(std::int32_t limit) { snapshot_limit = std::max(1, limit); }

// The height is at least the frame's, so a document shorter than the view still fills it; a
// negative width gives an empty box.
Box PageCapture::page_box(const FrameDocument& top) {
    const std::int64_t frame_height = std::int64_t{top.frame_rect.bottom} - top.frame_rect.top;
    return Box::sized(0, 0, std::max<std::int64_t>(top.page_width, 0),
                      std::max<std::int64_t>(top.page_height, frame_height));
}

// The capture owns itself through keep_, so it runs on even if the caller drops the returned
// pointer; deliver gives that reference up. begin may finish at once, but done_ still comes from
// the main loop.
std::shared_ptr<PageCapture> PageCapture::start(WebKitWebView* view, const FrameDocument& top,
                                                TileRenderer& renderer, PackageLookup lookup, Request request,
                                                std::function<void(Outcome)> done) {
    std::shared_ptr<PageCapture> capture(
        new PageCapture(view, top, renderer, std::move(lookup), std::move(request), std::move(done)));
    capture->keep_ = capture;
    capture->begin();
    return capture;
}

PageCapture::PageCapture(WebKitWebView* view, const FrameDocument& top, TileRenderer& renderer,
                         PackageLookup lookup, Request request, std::function<void(Outcome)> done)
    : view_(GObjectRef<WebKitWebView>::share(view)),
      cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())),
      top_(top),
      renderer_(renderer),
      request_(std::move(request)),
      done_(std::move(done)),
      composer_(renderer, std::move(lookup),
                place_documents(top, page_box(top).width(), page_box(top).height())) {}

// Cancelling makes every pending snapshot, message or script callback see G_IO_ERROR_CANCELLED and
// return without touching this object.
PageCapture::~PageCapture() { g_cancellable_cancel(cancellable_.get()); }

void PageCapture::begin() {
    const Box page = page_box(top_);
    if (!CaptureSize::checked(page.width(), page.height())) {
        // A size CaptureSize rejects is TooLarge, unless the page is empty.
        finish(page.empty() ? Outcome::NoPage : Outcome::TooLarge);
        return;
    }
    // A requested area is clipped to the page; an area lying wholly outside the page counts as no
    // page.
    area_ = request_.area ? request_.area->intersect(page) : page;
    if (area_.empty()) {
        finish(Outcome::NoPage);
        return;
    }
    try {
        // A path that cannot be opened throws here and ends as WriteFailed.
        writer_ = std::make_unique<Writer>(request_.path);
    } catch (const std::exception&) {
        finish(Outcome::WriteFailed);
        return;
    }
    if (!writer_->png.begin(writer_->file, static_cast<std::int32_t>(area_.width()),
                            static_cast<std::int32_t>(area_.height()))) {
        finish(Outcome::WriteFailed);
        return;
    }
    // The full-document path needs no cover and no scrolling, and leaves xs_ empty, which finish
    // and report_progress rely on.
    if (page.width() <= snapshot_limit && page.height() <= snapshot_limit) {
        report_progress();
        hide_tiles(true, [this] { whole_snapshot(); });
        return;
    }
    // Each tile is one view frame of the page.
    tile_width_ = top_.frame_rect.right - top_.frame_rect.left;
    tile_height_ = top_.frame_rect.bottom - top_.frame_rect.top;
    if (tile_width_ <= 0 || tile_height_ <= 0) {
        finish(Outcome::EngineFailed);
        return;
    }
    // band_ holds a whole row of tiles: the area width times the tile height, or the area height
    // if that is smaller. For example, 3000 × 800 is 2,400,000 pixels against the image limit.
    if (area_.width() * std::min<std::int64_t>(tile_height_, area_.height()) > tarn::kMaxImagePixels) {
        finish(Outcome::TooLarge);
        return;
    }
    // These are the tile offsets within the area, for the columns and the rows.
    xs_ = tile_steps(static_cast<std::int32_t>(area_.width()), tile_width_);
    ys_ = tile_steps(static_cast<std::int32_t>(area_.height()), tile_height_);
    report_progress();
    // The still picture is taken before the memo tiles are hidden: it shows what the user sees.
    take_cover([this] { hide_tiles(true, [this] { next_tile(); }); });
}

void PageCapture::report_progress() {
    if (!request_.progress) return;
    // The full-document path counts as one step, the tile path as columns × rows; min keeps the
    // reported count from passing the total.
    const std::int64_t total = xs_.empty() ? 1 : static_cast<std::int64_t>(xs_.size() * ys_.size());
    request_.progress(std::min(steps_done_, total), total);
}

void PageCapture::take_cover(std::function<void()> next) {
    // Without a cover callback, the next step runs at once.
    if (!request_.cover) {
        next();
        return;
    }
    webkit_web_view_get_snapshot(view_.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 cancellable_.get(), on_snapshot,
                                 new SnapshotCall{this, SnapshotKind::Cover, 0, 0, std::move(next)});
}

void PageCapture::hide_tiles(bool hidden, std::function<void()> next) {
    // The flag is set before the message goes, so finish shows the tiles again even if no reply
    // arrives.
    tiles_hidden_ = hidden;
    WebKitUserMessage* message = webkit_user_message_new(
        messages::kHideTiles, g_variant_new(messages::kHideTilesType, hidden ? TRUE : FALSE));
    if (!next) {
        webkit_web_view_send_message_to_page(view_.get(), message, nullptr, nullptr, nullptr);
        return;
    }
    webkit_web_view_send_message_to_page(view_.get(), message, cancellable_.get(), on_message_reply,
                                         new ReplyCall{std::move(next)});
}

// A cancelled reply means the capture is being destroyed, so nothing more runs. Any other error
// still goes on to the next step.
void PageCapture::on_message_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ReplyCall> call(static_cast<ReplyCall*>(data));
    GError* error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (reply != nullptr) g_object_unref(reply);
    // A page without our layer cannot answer; its picture needs nothing hidden.
    if (cancelled) return;
    try {
        call->next();
    } catch (...) {
        tarn::dlog() << "Page capture: step failed\n";
    }
}

void PageCapture::whole_snapshot() {
    webkit_web_view_get_snapshot(view_.get(), WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_.get(), on_snapshot,
                                 new SnapshotCall{this, SnapshotKind::Whole, 0, 0});
}

// Sends each snapshot to its handler by kind; a missing or non-image surface ends the capture as
// EngineFailed. The surface is destroyed here once the handler returns.
void PageCapture::on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<SnapshotCall> call(static_cast<SnapshotCall*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (cancelled) {
        if (surface != nullptr) cairo_surface_destroy(surface);
        return;
    }
    PageCapture* capture = call->capture;
    try {
        if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
            capture->finish(Outcome::EngineFailed);
        else if (call->kind == SnapshotKind::Cover)
            capture->on_cover_snapshot(surface, std::move(call->next));
        else if (call->kind == SnapshotKind::Whole)
            capture->on_whole_snapshot(surface);
        else
            capture->on_tile_snapshot(surface, call->scroll_x, call->scroll_y);
    } catch (const std::exception& error_text) {
        tarn::dlog() << "Page capture: " << error_text.what() << "\n";
        capture->finish(Outcome::EngineFailed);
    }
    if (surface != nullptr) cairo_surface_destroy(surface);
}

void PageCapture::on_cover_snapshot(cairo_surface_t* surface, std::function<void()> next) {
    if (cancel_requested_) {
        finish(Outcome::Cancelled);
        return;
    }
    // Marks that a cover was shown, so deliver calls uncover.
    covered_ = true;
    // The continuation holds a shared pointer, which keeps the capture alive until the cover
    // callback calls it. It checks finished_ because a finish may have run in between.
    request_.cover(surface, [self = shared_from_this(), next = std::move(next)] {
        if (self->finished_) return;
        if (self->cancel_requested_)
            self->finish(Outcome::Cancelled);
        else
            next();
    });
}

void PageCapture::on_whole_snapshot(cairo_surface_t* surface) {
    if (cancel_requested_) {
        finish(Outcome::Cancelled);
        return;
    }
    // Example: an area 2048 wide and 5000 high gives 4194304 / 2048 = 2048 rows per band, so bands
    // start at 0, 2048 and 4096, the last 904 rows high. An area wider than kBandPixels still gets
    // one row per band.
    const std::int64_t band_height = std::clamp<std::int64_t>(kBandPixels / area_.width(), 1, area_.height());
    for (std::int64_t top = area_.top; top < area_.bottom; top += band_height) {
        const Box rect{area_.left, top, area_.right, std::min(top + band_height, area_.bottom)};
        // The band is made again for each rectangle, so the last, shorter band gets its own size.
        band_.create(static_cast<std::int32_t>(rect.width()), static_cast<std::int32_t>(rect.height()));
        fill_white(band_);
        // A full-document snapshot's pixel (0, 0) is the page origin, so the shown offset is 0.
        copy_from_surface(surface, 0, 0, rect, band_, rect);
        composer_.compose(band_, rect);
        if (!writer_->png.write_rows(band_, 0, band_.height())) {
            finish(Outcome::WriteFailed);
            return;
        }
    }
    band_.release();
    // The whole path counts as a single step.
    ++steps_done_;
    report_progress();
    finish(Outcome::Written);
}

// Steps through the tiles row by row. A call either closes a finished row by writing its band, or
// scrolls to the next tile, whose snapshot handler advances column_ and calls this again.
void PageCapture::next_tile() {
    if (cancel_requested_) {
        finish(Outcome::Cancelled);
        return;
    }
    if (column_ == xs_.size()) {
        write_band();
        // write_band may have ended the capture with WriteFailed.
        if (finished_) return;
        ++row_;
        column_ = 0;
        if (row_ == ys_.size()) {
            finish(Outcome::Written);
            return;
        }
        // The first row has shown the fixed and sticky elements where they are at the top.
        if (row_ == 1 && !fixed_hidden_) {
            // Calls back into this function after hiding; row_ and column_ are already set, and
            // fixed_hidden_ is now true, so the row starts normally.
            hide_fixed(true, [this] { next_tile(); });
            return;
        }
    }
    if (column_ == 0) {
        const std::int64_t top = area_.top + ys_[row_];
        // The band spans one tile height from the row's offset, cut at the area's bottom.
        band_rect_ =
            Box{area_.left, top, area_.right, std::min<std::int64_t>(top + tile_height_, area_.bottom)};
        band_.create(static_cast<std::int32_t>(band_rect_.width()),
                     static_cast<std::int32_t>(band_rect_.height()));
        fill_white(band_);
    }
    // The page may not scroll as far as asked near its end; the script reports the position it
    // really reached, and the tile uses that.
    scroll_to(area_.left + xs_[column_], area_.top + ys_[row_],
              [this](bool ok, std::int64_t scroll_x, std::int64_t scroll_y) {
                  // A scroll whose answer cannot be read ends the capture.
                  if (!ok) {
                      finish(Outcome::EngineFailed);
                      return;
                  }
                  webkit_web_view_get_snapshot(
                      view_.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                      cancellable_.get(), on_snapshot,
                      new SnapshotCall{this, SnapshotKind::Tile, scroll_x, scroll_y});
              });
}

void PageCapture::on_tile_snapshot(cairo_surface_t* surface, std::int64_t scroll_x, std::int64_t scroll_y) {
    // The frame rectangle of the view shows the page from the scroll position on.
    const Box shown = Box::sized(scroll_x, scroll_y, tile_width_, tile_height_);
    // The surface's pixel (0, 0) is the view's corner, which sits a frame offset before the scroll
    // point. Scrolled to (0, 1600) with the frame top at 40, the surface starts at page y 1560,
    // and its rows from 40 on show page rows from 1600 on.
    copy_from_surface(surface, scroll_x - top_.frame_rect.left, scroll_y - top_.frame_rect.top, shown, band_,
                      band_rect_);
    ++steps_done_;
    report_progress();
    ++column_;
    next_tile();
}

void PageCapture::write_band() {
    // The memos are composed over the assembled row before it is written.
    composer_.compose(band_, band_rect_);
    // The last row of tiles overlaps the one before it: only its new rows are written.
    const std::int64_t first = rows_done_ - (band_rect_.top - area_.top);
    const std::int64_t count = band_rect_.height() - first;
    // A negative start or count ends the capture as WriteFailed rather than writing rows out of
    // order.
    if (first < 0 || count < 0 ||
        !writer_->png.write_rows(band_, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count))) {
        finish(Outcome::WriteFailed);
        return;
    }
    rows_done_ += count;
}

namespace {

// Runs one of our scripts in our world with integer arguments; without a callback nobody
// waits for its answer.
void call_script(WebKitWebView* view, const char* script,
                 std::initializer_list<std::pair<const char*, std::int64_t>> arguments,
                 GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    // The arguments become an a{sv} dictionary of 64-bit integers; g_variant_dict_end hands its
    // result to the call.
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    // Integers only: the engine takes no booleans as arguments.
    for (const auto& [name, value] : arguments)
        g_variant_dict_insert(&dict, name, "x", static_cast<gint64>(value));
    // Calls without a callback get no cancellable, so the restoring calls from finish still run
    // after the capture is destroyed.
    webkit_web_view_call_async_javascript_function(view, script, -1, g_variant_dict_end(&dict), kScriptWorld,
                                                   nullptr, callback ? cancellable : nullptr, callback, data);
}

}  // namespace

void PageCapture::scroll_to(std::int64_t x, std::int64_t y,
                            std::function<void(bool, std::int64_t, std::int64_t)> next) {
    if (!next)
        call_script(view_.get(), kScrollScript, {{"x", x}, {"y", y}}, nullptr, nullptr, nullptr);
    else
        call_script(view_.get(), kScrollScript, {{"x", x}, {"y", y}}, cancellable_.get(), on_script,
                    new ScriptCall{std::move(next)});
}

void PageCapture::hide_fixed(bool hidden, std::function<void()> next) {
    // As with the tiles, the flag is set before the call, so finish restores the fixed elements
    // even if no answer arrives.
    fixed_hidden_ = hidden;
    if (!next)
        call_script(view_.get(), kFixedScript, {{"hide", hidden ? 1 : 0}}, nullptr, nullptr, nullptr);
    else
        call_script(view_.get(), kFixedScript, {{"hide", hidden ? 1 : 0}}, cancellable_.get(),
                    on_fixed_script, new ReplyCall{std::move(next)});
}

// A script error other than cancellation is logged and the capture goes on without the fixed
// elements hidden.
void PageCapture::on_fixed_script(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ReplyCall> call(static_cast<ReplyCall*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error != nullptr && !cancelled)
        tarn::dlog() << "Page capture: fixed elements: " << error->message << "\n";
    g_clear_error(&error);
    if (value != nullptr) g_object_unref(value);
    if (cancelled) return;
    // A page that refused the script is captured as it is.
    try {
        call->next();
    } catch (...) {
        tarn::dlog() << "Page capture: step failed\n";
    }
}

// Only an array whose first two items are numbers counts as an answer. Anything else reaches the
// continuation with ok false, which next_tile treats as EngineFailed and finish ignores.
void PageCapture::on_script(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (cancelled) {
        if (value != nullptr) g_object_unref(value);
        return;
    }
    bool ok = false;
    std::int64_t x = 0, y = 0;
    if (value != nullptr && jsc_value_is_array(value)) {
        JSCValue* vx = jsc_value_object_get_property_at_index(value, 0);
        JSCValue* vy = jsc_value_object_get_property_at_index(value, 1);
        if (vx != nullptr && vy != nullptr && jsc_value_is_number(vx) && jsc_value_is_number(vy)) {
            x = jsc_value_to_int32(vx);
            y = jsc_value_to_int32(vy);
            ok = true;
        }
        if (vx != nullptr) g_object_unref(vx);
        if (vy != nullptr) g_object_unref(vy);
    }
    if (value != nullptr) g_object_unref(value);
    try {
        call->next(ok, x, y);
    } catch (...) {
        tarn::dlog() << "Page capture: step failed\n";
    }
}

void PageCapture::finish(Outcome outcome) {
    // A second call does nothing, so each path may call finish without checking whether another
    // path already has.
    if (finished_) return;
    finished_ = true;
    if (tiles_hidden_) hide_tiles(false, nullptr);
    if (fixed_hidden_) hide_fixed(false, nullptr);
    band_.release();
    if (writer_) {
        // A written capture still becomes WriteFailed when the PNG cannot be completed or the file
        // cannot be committed.
        if (outcome == Outcome::Written && !(writer_->png.finish() && writer_->file.commit()))
            outcome = Outcome::WriteFailed;
        writer_.reset();  // an uncommitted temporary file goes with it
    }
    // An empty xs_ means the full-document path or an early stop, so no scrolling happened and
    // there is no position to restore.
    if (xs_.empty()) {
        deliver(outcome);
        return;
    }
    // The page goes back where the user had it (painted there) before the cover goes.
    scroll_to(top_.scroll_offset.x, top_.scroll_offset.y,
              [this, outcome](bool, std::int64_t, std::int64_t) { deliver(outcome); });
}

// Done carries keep_, so the idle source holds the capture until its callback has run. The destroy
// notify deletes Done, which may drop the last reference, destroy the capture and cancel its
// pending calls.
void PageCapture::deliver(Outcome outcome) {
    // `done` always runs from the main loop, also when the capture failed before it began.
    struct Done {
        std::shared_ptr<PageCapture> capture;
        Outcome outcome;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* done = static_cast<Done*>(data);
            try {
                PageCapture& capture = *done->capture;
                // Uncover runs only after a cover was actually shown, and before done_ learns the
                // outcome.
                if (capture.covered_ && capture.request_.uncover) capture.request_.uncover();
                capture.covered_ = false;
                if (done->capture->done_) done->capture->done_(done->outcome);
            } catch (...) {
                tarn::dlog() << "Page capture: handler failed\n";
            }
            return G_SOURCE_REMOVE;
        },
        new Done{std::move(keep_), outcome}, [](gpointer data) { delete static_cast<Done*>(data); });
}

}  // namespace layer
