/*
 * The web-process side of the layer. It tracks pages and their frames, attaches a DocumentLayer to
 * the document of each frame in its own named script world, and routes user messages between the
 * view and those documents. The native functions given to each script send geometry, reflow and
 * paint completion back to the view, tagged with a document id whose high 32 bits come from the
 * process id. Weak refs tie pages and frames to their documents: when either goes, its documents
 * are forgotten and anyone waiting on them is answered. Hide requests are counted per page, so the
 * documents change only when the count crosses zero.
 */
#include "layer/webext/LayerExtension.h"

#include <unistd.h>

#include <algorithm>

#include "layer/webext/LayerMessages.h"

namespace layer::webext {

namespace {

// What the script's native functions are bound to.
struct BridgeTarget {
    // One BridgeTarget is allocated per bound native function and deleted by that function's
    // destroy notify.
    LayerExtension* extension;
    std::uint64_t id;
};

// Bounds of a geometry report: deeper nesting or more frames than this is not believed.
constexpr std::int32_t kMaxPathDepth = 32;
// 1024 frames at five numbers each keeps frames * 5 far below overflow.
constexpr std::int32_t kMaxFrames = 1024;

// A missing or non-number element reads as 0 instead of failing the report.
std::int32_t int_at(JSCValue* array, guint index) {
    auto value = GObjectRef<JSCValue>::adopt(jsc_value_object_get_property_at_index(array, index));
    return jsc_value_is_number(value.get()) ? jsc_value_to_int32(value.get()) : 0;
}

void send_to_view(WebKitWebPage* page, const char* name, GVariant* parameters) {
    // The message is sent with no reply callback; the view's answer, if any, is not awaited.
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr, nullptr,
                                         nullptr);
}

}  // namespace

// The process id fills the high 32 bits and a serial fills the low ones, so pid 7 and serial 3
// give (7 << 32) | 3.
LayerExtension::LayerExtension(WebKitWebExtension* extension)
    : extension_(extension),
      world_(GObjectRef<WebKitScriptWorld>::adopt(webkit_script_world_new_with_name("pelko-layer"))),
      id_base_(static_cast<std::uint64_t>(static_cast<std::uint32_t>(getpid())) << 32) {
    // Every handler gets this as its data. The one instance is never deleted, so the pointer stays
    // valid for the life of the process.
    g_signal_connect(extension_, "page-created", G_CALLBACK(on_page_created), this);
    g_signal_connect(world_.get(), "window-object-cleared", G_CALLBACK(on_window_object_cleared), this);
    // The page's own world is cleared for every document, frames included; ours only once it
    // has a context in the frame. Either one makes us attach.
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), this);
}

void LayerExtension::on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer self) {
    auto* extension = static_cast<LayerExtension*>(self);
    // The value is the page's count of hiders, starting at 0. Only pages seen here are ever
    // attached to.
    extension->pages_[page] = 0;
    g_object_weak_ref(G_OBJECT(page), on_page_gone, self);
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), self);
}

void LayerExtension::on_page_gone(gpointer self, GObject* page) {
    auto* extension = static_cast<LayerExtension*>(self);
    // The GObject is mid-finalization here, so it is used only as a key.
    extension->pages_.erase(reinterpret_cast<WebKitWebPage*>(page));
    // The ids are gathered first because forget_document erases from documents_ and would
    // invalidate the loop.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, document] : extension->documents_)
        if (document->page() == reinterpret_cast<WebKitWebPage*>(page)) ids.push_back(id);
    // false because the page is gone and there is no view to tell.
    for (std::uint64_t id : ids) extension->forget_document(id, false);
}

void LayerExtension::on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                                              gpointer self) {
    static_cast<LayerExtension*>(self)->attach(page, frame);
}

void LayerExtension::attach(WebKitWebPage* page, WebKitFrame* frame) {
    // Frames of pages never announced through page-created are ignored.
    if (pages_.find(page) == pages_.end()) return;
    auto context = GObjectRef<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world_.get()));
    if (!context) return;
    // When the frame is known, the same context means the other world's signal already attached
    // this document. A different context means a new document, so the old one is forgotten and the
    // view told.
    auto known = frame_documents_.find(frame);
    if (known != frame_documents_.end()) {
        auto document = documents_.find(known->second);
        // Both worlds announce the same new document; the second finds it attached.
        if (document != documents_.end() && document->second->context() == context.get()) return;
        forget_document(known->second, true);
    } else {
        // The weak ref is added only the first time a frame is seen. Later documents in the same
        // frame reuse it through frame_documents_.
        g_object_weak_ref(G_OBJECT(frame), on_frame_gone, this);
    }

    const std::uint64_t id = id_base_ | next_serial_++;
    auto document = std::make_unique<DocumentLayer>(id, page, frame, context);
    // report owns this target and deletes it when the engine drops the function.
    auto* target = new BridgeTarget{this, id};
    auto report = GObjectRef<JSCValue>::adopt(jsc_value_new_function(
        context.get(), "report", G_CALLBACK(on_report), target,
        [](gpointer data) { delete static_cast<BridgeTarget*>(data); }, G_TYPE_NONE, 2, G_TYPE_STRING,
        JSC_TYPE_VALUE));
    auto painted = GObjectRef<JSCValue>::adopt(jsc_value_new_function(
        context.get(), "painted", G_CALLBACK(on_painted), this, nullptr, G_TYPE_NONE, 1, G_TYPE_UINT));
    auto bridge = GObjectRef<JSCValue>::adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
    jsc_value_object_set_property(bridge.get(), "report", report.get());
    jsc_value_object_set_property(bridge.get(), "painted", painted.get());
    auto reflowed = GObjectRef<JSCValue>::adopt(jsc_value_new_function(
        context.get(), "reflowed", G_CALLBACK(on_reflowed), new BridgeTarget{this, id},
        [](gpointer data) { delete static_cast<BridgeTarget*>(data); }, G_TYPE_NONE, 2, G_TYPE_UINT,
        G_TYPE_UINT));
    auto anchor_bridge = GObjectRef<JSCValue>::adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
    jsc_value_object_set_property(anchor_bridge.get(), "reflowed", reflowed.get());
    // The frame is mapped before start. If start fails, the mapping names an id with no document,
    // and the next attach for this frame only finds nothing to forget.
    frame_documents_[frame] = id;
    if (!document->start(bridge.get(), anchor_bridge.get())) return;
    // A document that arrives while its page is hidden starts hidden.
    if (pages_[page] > 0) document->hide(true);
    // Only started documents are stored, so document_of never finds one whose layer script failed.
    documents_[id] = std::move(document);
}

void LayerExtension::on_frame_gone(gpointer self, GObject* frame) {
    auto* extension = static_cast<LayerExtension*>(self);
    auto known = extension->frame_documents_.find(reinterpret_cast<WebKitFrame*>(frame));
    // Frames that never got a document have no entry and need nothing done.
    if (known == extension->frame_documents_.end()) return;
    const std::uint64_t id = known->second;
    extension->frame_documents_.erase(known);
    extension->forget_document(id, true);
}

void LayerExtension::forget_document(std::uint64_t id, bool tell_view) {
    auto document = documents_.find(id);
    if (document == documents_.end()) return;
    WebKitWebPage* page = document->second->page();
    documents_.erase(document);
    // Whoever waits for this document to paint (a snapshot, a capture) is answered now: its
    // animation frame will never come.
    std::vector<guint> orphans;
    // Tokens are gathered first because answer_paint erases from waiting_paint_.
    for (const auto& [token, waiting] : waiting_paint_)
        if (waiting.document == id) orphans.push_back(token);
    for (guint token : orphans) answer_paint(token);
    // The view is told only while its page is still tracked.
    if (tell_view && pages_.find(page) != pages_.end())
        send_to_view(page, messages::kDocumentGone, g_variant_new(messages::kDocumentGoneType, id));
}

void LayerExtension::on_report(const char* address, JSCValue* numbers, gpointer data) {
    auto* target = static_cast<BridgeTarget*>(data);
    target->extension->report(target->id, address, numbers);
}

void LayerExtension::report(std::uint64_t id, const char* address, JSCValue* numbers) {
    auto found = documents_.find(id);
    if (found == documents_.end() || address == nullptr || !jsc_value_is_array(numbers)) return;
    DocumentLayer& document = *found->second;
    auto length_value = GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(numbers, "length"));
    // The length is read as an int32; a missing or non-number length makes the checks below return
    // early.
    const std::int32_t length = jsc_value_to_int32(length_value.get());

    // path length, path, values, frame count, five numbers per frame
    guint at = 0;
    // This is signed so that the subtraction and the checks against it stay correct once at passes
    // the length.
    auto remaining = [&] { return length - static_cast<std::int32_t>(at); };
    if (remaining() < 1) return;
    const std::int32_t depth = int_at(numbers, at++);
    // The path, the values and the frame count must all fit before any is read. For example, depth
    // 2 needs at least 1 + 2 + kValueCount + 1 numbers.
    if (depth < 0 || depth > kMaxPathDepth || remaining() < depth + messages::kValueCount + 1) return;
    GVariantBuilder path;
    g_variant_builder_init(&path, G_VARIANT_TYPE("ai"));
    for (std::int32_t i = 0; i < depth; ++i) g_variant_builder_add(&path, "i", int_at(numbers, at++));
    GVariantBuilder values;
    g_variant_builder_init(&values, G_VARIANT_TYPE("ai"));
    for (std::int32_t i = 0; i < messages::kValueCount; ++i) g_variant_builder_add(&values, "i", int_at(numbers, at++));
    const std::int32_t frames = int_at(numbers, at++);
    GVariantBuilder boxes;
    g_variant_builder_init(&boxes, G_VARIANT_TYPE("a(iiiii)"));
    // A frame count that is out of range or too long for the array gives an empty frame list, but
    // the geometry is still sent.
    if (frames >= 0 && frames <= kMaxFrames && remaining() >= frames * 5) {
        for (std::int32_t i = 0; i < frames; ++i) {
            std::int32_t box[5];
            for (std::int32_t& n : box) n = int_at(numbers, at++);
            g_variant_builder_add(&boxes, "(iiiii)", box[0], box[1], box[2], box[3], box[4]);
        }
    }
    send_to_view(document.page(), messages::kGeometry,
                 g_variant_new(messages::kGeometryType, id, address, &path, &values, &boxes));

    // Only the first report of a document makes the page's other documents report again.
    if (!document.reported) {
        // A new document: its parent's list of frames has changed too.
        document.reported = true;
        for (DocumentLayer* other : documents_of(document.page()))
            if (other != &document) other->report();
    }
}

void LayerExtension::on_reflowed(guint text_generation, guint layout_generation, gpointer data) {
    auto* target = static_cast<BridgeTarget*>(data);
    target->extension->reflowed(target->id, text_generation, layout_generation);
}

void LayerExtension::reflowed(std::uint64_t id, guint text_generation, guint layout_generation) {
    auto found = documents_.find(id);
    // A reflow from a document already forgotten is dropped.
    if (found == documents_.end()) return;
    send_to_view(found->second->page(), messages::kReflowed,
                 g_variant_new(messages::kReflowedType, id, text_generation, layout_generation));
}

bool LayerExtension::answer_anchor_request(WebKitWebPage* page, WebKitUserMessage* message,
                                           const std::string& name, GVariant* parameters) {
    // A false return, for an unknown name or a mistyped parameter, leaves the message unhandled by
    // handle.
    auto of_type = [&](const char* type) {
        return parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE(type));
    };
    guint64 id = 0;
    GVariant* reply = nullptr;
    if (name == messages::kText) {
        if (!of_type(messages::kTextType)) return false;
        g_variant_get(parameters, messages::kTextType, &id);
        DocumentLayer* document = document_of(page, id);
        // An id not found on this page gets the empty reply, so the browser is always answered.
        reply = document != nullptr ? document->anchors().text()
                                    : g_variant_new(messages::kTextReplyType, 0u, 0u, "");
    } else if (name == messages::kBoxes) {
        if (!of_type(messages::kBoxesType)) return false;
        g_variant_get_child(parameters, 0, "t", &id);
        DocumentLayer* document = document_of(page, id);
        reply = document != nullptr
                    ? document->anchors().boxes(parameters)
                    : g_variant_new(messages::kBoxesReplyType, 0u, nullptr, nullptr, nullptr, nullptr);
    } else if (name == messages::kAnchor) {
        if (!of_type(messages::kAnchorType)) return false;
        g_variant_get_child(parameters, 0, "t", &id);
        DocumentLayer* document = document_of(page, id);
        reply = document != nullptr ? document->anchors().anchors(parameters)
                                    : g_variant_new(messages::kAnchorReplyType, nullptr);
    } else {
        return false;
    }
    // The reply carries the request's name and consumes the floating reply GVariant.
    webkit_user_message_send_reply(message, webkit_user_message_new(name.c_str(), reply));
    return true;
}

void LayerExtension::on_painted(guint token, gpointer self) { static_cast<LayerExtension*>(self)->answer_paint(token); }

void LayerExtension::answer_paint(guint token) {
    auto waiting = waiting_paint_.find(token);
    if (waiting == waiting_paint_.end()) return;
    // The message is moved out before the entry is erased, so its reference outlives the map slot.
    // A token already answered finds no entry and does nothing.
    GObjectRef<WebKitUserMessage> message = std::move(waiting->second.message);
    waiting_paint_.erase(waiting);
    webkit_user_message_send_reply(message.get(),
                                   webkit_user_message_new(webkit_user_message_get_name(message.get()), nullptr));
}

void LayerExtension::count_hider(WebKitWebPage* page, bool hide) {
    auto found = pages_.find(page);
    if (found == pages_.end()) return;
    int& hiders = found->second;
    const bool was_hidden = hiders > 0;
    // A show without a hide before it (a view that started over) never makes the count owe.
    hiders = hide ? hiders + 1 : std::max(0, hiders - 1);
    // Only a change between zero and nonzero touches the documents. For example, hide, hide, show
    // gives counts 1, 2, 1, and only the first changes anything.
    if ((hiders > 0) == was_hidden) return;
    for (DocumentLayer* document : documents_of(page)) document->hide(hiders > 0);
}

gboolean LayerExtension::on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer self) {
    return static_cast<LayerExtension*>(self)->handle(page, message) ? TRUE : FALSE;
}

DocumentLayer* LayerExtension::document_of(WebKitWebPage* page, std::uint64_t id) const {
    auto found = documents_.find(id);
    // The page must match as well, so a message from one page cannot reach a document of another
    // page.
    return found != documents_.end() && found->second->page() == page ? found->second.get() : nullptr;
}

std::vector<DocumentLayer*> LayerExtension::documents_of(WebKitWebPage* page) const {
    std::vector<DocumentLayer*> list;
    for (const auto& [id, document] : documents_)
        if (document->page() == page) list.push_back(document.get());
    return list;
}

void LayerExtension::reply_after_paint(WebKitWebPage* page, WebKitUserMessage* message) {
    // Only the first main-frame document found waits for a paint. A page with none is answered at
    // once.
    for (DocumentLayer* document : documents_of(page)) {
        if (!webkit_frame_is_main_frame(document->frame())) continue;
        const guint token = next_token_++;
        // share takes a reference of its own, since the message must outlive this handler until
        // the token comes back.
        waiting_paint_[token] = {GObjectRef<WebKitUserMessage>::share(message), document->id()};
        document->after_paint(token);
        return;
    }
    webkit_user_message_send_reply(message, webkit_user_message_new(webkit_user_message_get_name(message), nullptr));
}

bool LayerExtension::handle(WebKitWebPage* page, WebKitUserMessage* message) {
    const std::string name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    auto has_type = [&](const char* type) {
        return parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE(type));
    };

    if (name == messages::kPutTile && has_type(messages::kPutTileType)) {
        guint64 id = 0;
        gint32 x = 0, y = 0, width = 0, height = 0;
        GVariant* bytes = nullptr;
        // The @ay gives a new reference to the byte array, which is released below on every path.
        g_variant_get(parameters, "(tiiii@ay)", &id, &x, &y, &width, &height, &bytes);
        gsize size = 0;
        const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
        DocumentLayer* document = document_of(page, id);
        // The byte count must be exactly width * height * 4, computed in gsize from sides that are
        // positive and bounded.
        const bool sane = width > 0 && height > 0 && width <= messages::kMaxTileSide &&
                          height <= messages::kMaxTileSide &&
                          size == static_cast<gsize>(width) * static_cast<gsize>(height) * 4;
        if (document != nullptr && sane) document->put_tile(x, y, width, height, data);
        g_variant_unref(bytes);
        return true;
    }
    if (name == messages::kDropTile && has_type(messages::kDropTileType)) {
        guint64 id = 0;
        gint32 x = 0, y = 0;
        g_variant_get(parameters, messages::kDropTileType, &id, &x, &y);
        if (DocumentLayer* document = document_of(page, id)) document->drop_tile(x, y);
        return true;
    }
    if (name == messages::kClearTiles && has_type(messages::kClearTilesType)) {
        guint64 id = 0;
        g_variant_get(parameters, messages::kClearTilesType, &id);
        if (DocumentLayer* document = document_of(page, id)) document->clear_tiles();
        return true;
    }
    if (name == messages::kMarks && has_type(messages::kMarksType)) {
        guint64 id = 0;
        GVariantIter* iter = nullptr;
        g_variant_get(parameters, "(ta(iiiiu))", &id, &iter);
        std::vector<std::int32_t> numbers;
        gint32 l = 0, t = 0, r = 0, b = 0;
        guint32 kind = 0;
        while (g_variant_iter_next(iter, "(iiiiu)", &l, &t, &r, &b, &kind))
            if (kind <= messages::kMarkLost)
                numbers.insert(numbers.end(), {l, t, r, b, static_cast<std::int32_t>(kind)});
        g_variant_iter_free(iter);
        if (DocumentLayer* document = document_of(page, id)) document->set_marks(numbers);
        return true;
    }
    if (name == messages::kHideTiles && has_type(messages::kHideTilesType)) {
        gboolean hidden = FALSE;
        g_variant_get(parameters, messages::kHideTilesType, &hidden);
        count_hider(page, hidden != FALSE);
        // The reply waits for a paint, so the view hears back only after the change is on screen.
        reply_after_paint(page, message);
        return true;
    }
    // There is no type check: the parameters are not read.
    if (name == messages::kWhenPainted) {
        reply_after_paint(page, message);
        return true;
    }
    if (answer_anchor_request(page, message, name, parameters)) return true;
    if (name == messages::kReport) {
        for (DocumentLayer* document : documents_of(page)) document->report();
        return true;
    }
    // false leaves the message unhandled for the page's other handlers.
    return false;
}

}  // namespace layer::webext

// The extension is created once and never deleted, so the pointers given to signals and native
// functions stay valid for the life of the process.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    // Lives as long as the web process.
    static layer::webext::LayerExtension* instance = new layer::webext::LayerExtension(extension);
    (void)instance;
}
