/*
 * Presents a WebKitWebView's page as a DocumentView. Incoming user messages update a DocumentTree
 * or fire the reflow handler, and outgoing calls build GVariant parameters and send them to the
 * page as user messages. Calls that need an answer pass a heap call record as user data. The
 * static callbacks take it back into a unique_ptr, skip everything when the shared cancellable was
 * cancelled by the destructor, and run the stored function inside try blocks. A snapshot without
 * the layer hides the tiles, waits for the page's reply, takes the picture and then shows the
 * tiles again.
 */
#include "layer/ui/WebKitDocumentView.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/image/CairoInterop.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"
#include "layer/ui/AnchorMessages.h"
#include "layer/webext/LayerMessages.h"

namespace layer {

namespace {

// Reports larger than this are not believed (a page cannot make us build huge trees).
constexpr gsize kMaxReportedFrames = 1024;

// User data of send_with_reply, owned and freed by on_reply.
struct ReplyCall {
    std::function<void()> done;
};

// reply_type is a GVariant type string. The pointer is kept, not copied, so the string must
// outlive the answer.
struct AnswerCall {
    const char* reply_type;
    std::function<void(GVariant*)> done;
};

// view is used in on_snapshot only after the cancelled check, so a destroyed view is never
// touched.
struct SnapshotCall {
    WebKitDocumentView* view;
    bool show_layer_after;
    std::function<void(tarn::RasterImage)> done;
};

// Buffers of tile messages, kept for the next tiles: memory the process has not touched
// yet costs page faults worth several milliseconds per tile. Locked, since the engine may
// let a message go on another thread.
class TileBuffers {
public:
    // At most this many free buffers are pooled; any others are freed by give_back.
    static constexpr std::size_t kKept = 4;

    // First fit by capacity; an empty pool allocates a new vector. The caller owns the result
    // until give_back receives it.
    std::vector<std::uint8_t>* take(std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            // Example: with free capacities of 10 KB then 40 KB, a request for 20 KB skips the
            // first and takes the second without reallocating.
            if ((*it)->capacity() < size) continue;
            std::vector<std::uint8_t>* buffer = it->release();
            free_.erase(it);
            buffer->resize(size);
            return buffer;
        }
        return new std::vector<std::uint8_t>(size);
    }
    // This is the GBytes free function and may run on any thread, hence the lock. A buffer refused
    // by a full pool is deleted when the unique_ptr leaves scope.
    static void give_back(gpointer data) {
        std::unique_ptr<std::vector<std::uint8_t>> buffer(static_cast<std::vector<std::uint8_t>*>(data));
        TileBuffers& buffers = instance();
        std::lock_guard<std::mutex> lock(buffers.mutex_);
        if (buffers.free_.size() < kKept) buffers.free_.push_back(std::move(buffer));
    }
    static TileBuffers& instance() {
        // Never deleted, so give_back can reach the pool whenever a message is freed.
        static TileBuffers* buffers = new TileBuffers();  // lives as long as the process
        return *buffers;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> free_;
};

// The "(tiiiiay)" parameters of a tile in GVariant's serialised form, built in one copy:
// the id at 0, four 32-bit numbers at 8, then the pixel bytes to the end (the last member
// of a tuple needs no framing offset).
GVariant* tile_parameters(DocumentId document, memo::Point origin, const tarn::RasterImage& pixels) {
    // Eight bytes of id plus four 4-byte numbers.
    constexpr std::size_t kHeader = 24;
    std::vector<std::uint8_t>* buffer = TileBuffers::instance().take(kHeader + pixels.byte_size());
    const guint64 id = document;
    const gint32 numbers[4] = {origin.x, origin.y, pixels.width(), pixels.height()};
    // The bytes are copied in host order, which matches GVariant's native-endian serialised form.
    std::memcpy(buffer->data(), &id, sizeof id);
    std::memcpy(buffer->data() + 8, numbers, sizeof numbers);
    std::memcpy(buffer->data() + kHeader, pixels.data(), pixels.byte_size());
    // The GBytes borrows the vector's storage; when its last reference goes, give_back returns the
    // vector to the pool.
    GBytes* bytes = g_bytes_new_with_free_func(buffer->data(), buffer->size(), TileBuffers::give_back, buffer);
    // Marked trusted, so GVariant does not check this layout, and the bytes must match
    // kPutTileType exactly.
    GVariant* parameters = g_variant_new_from_bytes(G_VARIANT_TYPE(messages::kPutTileType), bytes, TRUE);
    // The variant holds its own reference on the bytes.
    g_bytes_unref(bytes);
    return parameters;
}

// Yields nullopt for a missing or mistyped message, or for a value list of the wrong length.
std::optional<DocumentReport> parse_geometry(GVariant* parameters) {
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::kGeometryType)))
        return std::nullopt;
    DocumentReport report;
    guint64 id = 0;
    const char* url = nullptr;
    GVariant* path = nullptr;
    GVariant* values = nullptr;
    GVariant* frames = nullptr;
    // &s borrows the string from parameters, while each @ai and @a(iiiii) returns a new reference,
    // released below.
    g_variant_get(parameters, "(t&s@ai@ai@a(iiiii))", &id, &url, &path, &values, &frames);
    report.id = id;
    report.url = tarn::to_sjis(url);
    gsize count = 0;
    const auto* steps = static_cast<const gint32*>(g_variant_get_fixed_array(path, &count, sizeof(gint32)));
    report.path.assign(steps, steps + count);
    const auto* numbers = static_cast<const gint32*>(g_variant_get_fixed_array(values, &count, sizeof(gint32)));
    // The value list must have exactly kValueCount entries. Otherwise the fields stay default and
    // the report is dropped after cleanup.
    const bool complete = count == messages::kValueCount;
    if (complete) {
        report.client_width = numbers[messages::kValueClientWidth];
        report.client_height = numbers[messages::kValueClientHeight];
        report.view_width = numbers[messages::kValueViewWidth];
        report.view_height = numbers[messages::kValueViewHeight];
        report.scroll = {numbers[messages::kValueScrollX], numbers[messages::kValueScrollY]};
        report.scroll_width = numbers[messages::kValueScrollWidth];
        report.scroll_height = numbers[messages::kValueScrollHeight];
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, frames);
    gint32 index = 0, x = 0, y = 0, width = 0, height = 0;
    // Frames beyond kMaxReportedFrames are ignored.
    while (report.frames.size() < kMaxReportedFrames &&
           g_variant_iter_next(&iter, "(iiiii)", &index, &x, &y, &width, &height)) {
        if (width < 0 || height < 0) continue;
        // Example: (10, 20, 30, 40) becomes left 10, top 20, right 40, bottom 60.
        report.frames.push_back({index, memo::Rect{x, y, x + width, y + height}});
    }
    g_variant_unref(path);
    g_variant_unref(values);
    g_variant_unref(frames);
    // Checked only after the unrefs so both paths release the references.
    if (!complete) return std::nullopt;
    return report;
}

}  // namespace

// The view is referenced here and unreferenced in the destructor. The one cancellable serves every
// asynchronous call.
WebKitDocumentView::WebKitDocumentView(WebKitWebView* view)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {
    g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

WebKitDocumentView::~WebKitDocumentView() {
    // Cancelling first makes pending replies, answers and snapshots finish as cancelled, so their
    // callbacks return without touching this object.
    g_cancellable_cancel(cancellable_.get());
    // Both handlers were connected with this as user data.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
}

// Exceptions are logged and stopped here, then the message is still claimed as handled.
gboolean WebKitDocumentView::on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
    try {
        return static_cast<WebKitDocumentView*>(self)->handle(message) ? TRUE : FALSE;
    } catch (const std::exception& error) {
        tarn::dlog() << "Layer message: " << error.what() << "\n";
    } catch (...) {
        tarn::dlog() << "Layer message: failed\n";
    }
    return TRUE;
}

void WebKitDocumentView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // Only a committed load means a new page: the old documents are forgotten and the handler
    // hears of it.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    try {
        auto* view = static_cast<WebKitDocumentView*>(self);
        view->tree_.clear();
        view->geometry_changed();
    } catch (...) {
        tarn::dlog() << "Layer load change: failed\n";
    }
}

bool WebKitDocumentView::handle(WebKitUserMessage* message) {
    const std::string name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (name == messages::kGeometry) {
        // A malformed report is ignored but still claimed, as are the other two known messages.
        if (std::optional<DocumentReport> report = parse_geometry(parameters)) {
            tree_.update(std::move(*report));
            geometry_changed();
        }
        return true;
    }
    if (name == messages::kReflowed) {
        if (parameters != nullptr &&
            g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::kReflowedType))) {
            guint64 id = 0;
            guint32 text = 0, layout = 0;
            g_variant_get(parameters, messages::kReflowedType, &id, &text, &layout);
            // The id and the two numbers go to the handler, when one is set.
            if (reflow_handler_) reflow_handler_(id, text, layout);
        }
        return true;
    }
    if (name == messages::kDocumentGone) {
        if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::kDocumentGoneType))) {
            guint64 id = 0;
            g_variant_get(parameters, messages::kDocumentGoneType, &id);
            tree_.remove(id);
            geometry_changed();
        }
        return true;
    }
    // Unknown names are not claimed, so other handlers of the signal can take them.
    return false;
}

void WebKitDocumentView::geometry_changed() {
    if (geometry_handler_) geometry_handler_();
}

void WebKitDocumentView::send(const char* name, GVariant* parameters) {
    // No cancellable and no callback: nothing waits for this message.
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(name, parameters), nullptr, nullptr,
                                         nullptr);
}

void WebKitDocumentView::send_with_reply(const char* name, GVariant* parameters, std::function<void()> done) {
    // done runs once the page replies or the send fails, unless this object went first.
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(name, parameters), cancellable_.get(),
                                         on_reply, new ReplyCall{std::move(done)});
}

void WebKitDocumentView::on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    // Owned at once so the record is freed on every return.
    std::unique_ptr<ReplyCall> call(static_cast<ReplyCall*>(data));
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // Cancelled: the view went; a page that could not answer still lets the caller go on.
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (reply != nullptr) g_object_unref(reply);
    // Any error other than cancellation still runs done, so a page that cannot answer does not
    // stall the caller.
    if (cancelled || !call->done) return;
    try {
        call->done();
    } catch (...) {
        tarn::dlog() << "Layer reply: handler failed\n";
    }
}

void WebKitDocumentView::ask(const char* name, GVariant* parameters, const char* reply_type,
                             std::function<void(GVariant*)> done) {
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(name, parameters), cancellable_.get(),
                                         on_answer, new AnswerCall{reply_type, std::move(done)});
}

void WebKitDocumentView::on_answer(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<AnswerCall> call(static_cast<AnswerCall*>(data));
    GError* error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    // Holding the reply keeps parameters valid while done runs.
    GObjectRef<WebKitUserMessage> owned = GObjectRef<WebKitUserMessage>::adopt(reply);
    if (cancelled || !call->done) return;
    GVariant* parameters = reply != nullptr ? webkit_user_message_get_parameters(reply) : nullptr;
    // A reply of the wrong type is treated as no answer.
    if (parameters != nullptr && !g_variant_is_of_type(parameters, G_VARIANT_TYPE(call->reply_type)))
        parameters = nullptr;
    try {
        call->done(parameters);
    } catch (const std::exception& failure) {
        tarn::dlog() << "Layer answer: " << failure.what() << "\n";
    } catch (...) {
        tarn::dlog() << "Layer answer: handler failed\n";
    }
}

void WebKitDocumentView::record_anchors(DocumentId document, const std::vector<memo::Point>& points,
                                        std::function<void(std::vector<RecordedPoint>)> done) {
    // Empty or oversized requests are answered right away with an empty list, and nothing is sent.
    if (points.empty() || points.size() > messages::kMaxAnchorPoints) {
        done({});
        return;
    }
    ask(messages::kAnchor, anchor_request(document, points), messages::kAnchorReplyType,
        [done = std::move(done), count = points.size()](GVariant* reply) {
            done(read_anchor_reply(reply, count).value_or(std::vector<RecordedPoint>{}));
        });
}

void WebKitDocumentView::document_text(DocumentId document, std::function<void(DocumentText)> done) {
    ask(messages::kText, text_request(document), messages::kTextReplyType,
        [done = std::move(done)](GVariant* reply) { done(read_text_reply(reply).value_or(DocumentText{})); });
}

void WebKitDocumentView::text_boxes(DocumentId document, std::uint32_t text_generation,
                                    const BoxRequest& request, std::function<void(BoxAnswer)> done) {
    ask(messages::kBoxes, boxes_request(document, text_generation, request), messages::kBoxesReplyType,
        [done = std::move(done), request](GVariant* reply) {
            done(read_boxes_reply(reply, request).value_or(BoxAnswer{}));
        });
}

void WebKitDocumentView::put_tile(DocumentId document, memo::Point page_origin, const tarn::RasterImage& pixels) {
    // Empty tiles, and tiles with a side over kMaxTileSide, are dropped without a message and are
    // not counted.
    if (pixels.empty() || pixels.width() > messages::kMaxTileSide || pixels.height() > messages::kMaxTileSide) return;
    send(messages::kPutTile, tile_parameters(document, page_origin, pixels));
    // Only pixel bytes are counted, not the 24-byte header.
    bytes_sent_ += pixels.byte_size();
}

void WebKitDocumentView::drop_tile(DocumentId document, memo::Point page_origin) {
    send(messages::kDropTile,
         g_variant_new(messages::kDropTileType, static_cast<guint64>(document), page_origin.x, page_origin.y));
}

void WebKitDocumentView::clear_tiles(DocumentId document) {
    send(messages::kClearTiles, g_variant_new(messages::kClearTilesType, static_cast<guint64>(document)));
}

void WebKitDocumentView::set_marks(DocumentId document, const std::vector<Mark>& marks) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiiiu)"));
    for (const Mark& mark : marks) {
        // Lost outranks Reflowed, which outranks the frame kinds; for example, a Lost mark with
        // handle set sends kMarkLost.
        guint32 kind = mark.handle ? messages::kMarkFrameHandle : messages::kMarkFrame;
        if (mark.kind == Mark::Kind::Reflowed) kind = messages::kMarkReflowed;
        if (mark.kind == Mark::Kind::Lost) kind = messages::kMarkLost;
        g_variant_builder_add(&list, "(iiiiu)", mark.rect.left, mark.rect.top, mark.rect.right,
                              mark.rect.bottom, kind);
    }
    send(messages::kMarks, g_variant_new(messages::kMarksType, static_cast<guint64>(document), &list));
}

void WebKitDocumentView::hide_tiles(bool hidden, std::function<void()> done) {
    send_with_reply(messages::kHideTiles, g_variant_new(messages::kHideTilesType, hidden ? TRUE : FALSE),
                    std::move(done));
}

void WebKitDocumentView::when_painted(std::function<void()> done) {
    send_with_reply(messages::kWhenPainted, nullptr, std::move(done));
}

void WebKitDocumentView::request_reports() { send(messages::kReport, nullptr); }

void WebKitDocumentView::scroll_to(memo::Point page_point) {
    // In a script world of its own, out of reach of the page's scripts; nobody waits for it.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "x", "x", static_cast<gint64>(page_point.x));
    g_variant_dict_insert(&arguments, "y", "x", static_cast<gint64>(page_point.y));
    // A length of -1 means the body is NUL-terminated. The int64 arguments x and y are passed by
    // name, and no callback is given.
    webkit_web_view_call_async_javascript_function(view_, "window.scrollTo(x, y);", -1,
                                                   g_variant_dict_end(&arguments), "pelko-reveal", nullptr,
                                                   nullptr, nullptr, nullptr);
}

void WebKitDocumentView::snapshot_page(bool with_layer, std::function<void(tarn::RasterImage)> done) {
    if (with_layer) {
        // The layer stays in the picture, so no hide and show round trip is needed.
        take_snapshot(WEBKIT_SNAPSHOT_REGION_VISIBLE, false, std::move(done));
        return;
    }
    // The layer is hidden for the picture and shown again right after it.
    hide_tiles(true, [this, done = std::move(done)]() mutable {
        take_snapshot(WEBKIT_SNAPSHOT_REGION_VISIBLE, true, std::move(done));
    });
}

// The full document is always taken without the layer.
void WebKitDocumentView::snapshot_document(std::function<void(tarn::RasterImage)> done) {
    hide_tiles(true, [this, done = std::move(done)]() mutable {
        take_snapshot(WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, true, std::move(done));
    });
}

void WebKitDocumentView::take_snapshot(WebKitSnapshotRegion region, bool show_layer_after,
                                       std::function<void(tarn::RasterImage)> done) {
    webkit_web_view_get_snapshot(view_, region, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 cancellable_.get(), on_snapshot,
                                 new SnapshotCall{this, show_layer_after, std::move(done)});
}

void WebKitDocumentView::on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<SnapshotCall> call(static_cast<SnapshotCall*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    tarn::CairoSurfacePtr owned(surface);
    // A cancelled snapshot neither shows tiles again nor calls done, since the view may be gone.
    if (cancelled) return;
    tarn::RasterImage image;
    try {
        // Only image surfaces are read. Anything else, or a failed read, leaves an empty image
        // that done still receives.
        if (surface != nullptr && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
            image.create(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
            if (!tarn::read_from_surface(image, surface)) image.release();
        }
    } catch (...) {
        image.release();
    }
    // The tiles are shown again even when the picture failed, and before done runs.
    if (call->show_layer_after) call->view->hide_tiles(false, nullptr);
    try {
        if (call->done) call->done(std::move(image));
    } catch (...) {
        tarn::dlog() << "Layer snapshot: handler failed\n";
    }
}

}  // namespace layer
