#pragma once

#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "layer/webext/DocumentLayer.h"
#include "layer/webext/GObjectRef.h"

namespace layer::webext {

// Our web process extension: one per web process. It runs the layer script in every
// document of every page (top documents and frames, inline frames too) in a script world
// of its own, passes the documents' geometry reports to the browser and carries out the
// browser's tile messages (LayerMessages.h). Documents are dropped when their frame or page
// goes. Web process main thread only.
class LayerExtension {
public:
    explicit LayerExtension(WebKitWebExtension* extension);
    LayerExtension(const LayerExtension&) = delete;
    LayerExtension& operator=(const LayerExtension&) = delete;

private:
    static void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer self);
    static void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                                         gpointer self);
    static gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer self);
    static void on_frame_gone(gpointer self, GObject* frame);
    static void on_page_gone(gpointer self, GObject* page);
    static void on_report(const char* address, JSCValue* numbers, gpointer self);
    static void on_painted(guint token, gpointer self);
    static void on_reflowed(guint text_generation, guint layout_generation, gpointer target);

    void attach(WebKitWebPage* page, WebKitFrame* frame);
    void forget_document(std::uint64_t id, bool tell_view);
    void report(std::uint64_t id, const char* address, JSCValue* numbers);
    void reflowed(std::uint64_t id, guint text_generation, guint layout_generation);
    // Anchor requests (kText, kBoxes, kAnchor): the reply, also for a document that went.
    bool answer_anchor_request(WebKitWebPage* page, WebKitUserMessage* message, const std::string& name,
                               GVariant* parameters);
    bool handle(WebKitWebPage* page, WebKitUserMessage* message);
    // The document named in a message, when it belongs to that page.
    DocumentLayer* document_of(WebKitWebPage* page, std::uint64_t id) const;
    std::vector<DocumentLayer*> documents_of(WebKitWebPage* page) const;
    // Replies to `message` once the page's top document painted (at once without one, or
    // when that document goes first).
    void reply_after_paint(WebKitWebPage* page, WebKitUserMessage* message);
    void answer_paint(guint token);
    // Hides or shows every document of the page for one more or one fewer snapshot.
    void count_hider(WebKitWebPage* page, bool hide);

    WebKitWebExtension* extension_;
    GObjectRef<WebKitScriptWorld> world_;
    std::uint64_t id_base_;
    std::uint32_t next_serial_ = 1;
    std::uint32_t next_token_ = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<DocumentLayer>> documents_;
    std::unordered_map<WebKitFrame*, std::uint64_t> frame_documents_;
    // Every page, with how many snapshots want its layer hidden now: several ask at once (an
    // effect's page pixels, a copied area, a capture), and the layer shows again only when
    // the last of them is done. A document that appears meanwhile starts hidden.
    std::unordered_map<WebKitWebPage*, int> pages_;
    struct WaitingPaint {
        GObjectRef<WebKitUserMessage> message;
        std::uint64_t document;
    };
    std::unordered_map<guint, WaitingPaint> waiting_paint_;
};

}  // namespace layer::webext
