#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "layer/edit/DocumentTree.h"
#include "layer/edit/DocumentView.h"
#include "layer/webext/GObjectRef.h"

namespace layer {

// The page of a WebKitWebView as the layer's DocumentView: the documents' geometry comes
// from the reports of our web process extension, and tiles, outlines and hiding go to it as
// user messages (LayerMessages.h). Holds a reference on the view. A new page (a load that
// commits) forgets every document until they report again. Replies still on their way when
// this object goes are dropped. UI thread only; no exception leaves the engine's callbacks.
class WebKitDocumentView : public DocumentView {
public:
    explicit WebKitDocumentView(WebKitWebView* view);
    ~WebKitDocumentView() override;
    WebKitDocumentView(const WebKitDocumentView&) = delete;
    WebKitDocumentView& operator=(const WebKitDocumentView&) = delete;

    const FrameDocument* top_document() const override { return tree_.top(); }
    void set_geometry_handler(std::function<void()> handler) override { geometry_handler_ = std::move(handler); }
    void put_tile(DocumentId document, memo::Point page_origin, const tarn::RasterImage& pixels) override;
    void drop_tile(DocumentId document, memo::Point page_origin) override;
    void clear_tiles(DocumentId document) override;
    void set_marks(DocumentId document, const std::vector<Mark>& marks) override;
    void hide_tiles(bool hidden, std::function<void()> done) override;
    void when_painted(std::function<void()> done) override;
    void snapshot_page(bool with_layer, std::function<void(tarn::RasterImage)> done) override;
    void snapshot_document(std::function<void(tarn::RasterImage)> done) override;
    void scroll_to(memo::Point page_point) override;
    void record_anchors(DocumentId document, const std::vector<memo::Point>& points,
                        std::function<void(std::vector<RecordedPoint>)> done) override;
    void document_text(DocumentId document, std::function<void(DocumentText)> done) override;
    void text_boxes(DocumentId document, std::uint32_t text_generation, const BoxRequest& request,
                    std::function<void(BoxAnswer)> done) override;
    void set_reflow_handler(std::function<void(DocumentId, std::uint32_t, std::uint32_t)> handler) override {
        reflow_handler_ = std::move(handler);
    }

    // Asks every document to report its geometry again.
    void request_reports();
    // Tile bytes handed to the page so far (for measurements).
    std::size_t bytes_sent() const { return bytes_sent_; }

private:
    static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_reply(GObject* source, GAsyncResult* result, gpointer data);
    static void on_answer(GObject* source, GAsyncResult* result, gpointer data);
    static void on_snapshot(GObject* source, GAsyncResult* result, gpointer data);

    bool handle(WebKitUserMessage* message);
    void send(const char* name, GVariant* parameters);
    void send_with_reply(const char* name, GVariant* parameters, std::function<void()> done);
    // `done` gets the reply's parameters when they are of `reply_type`, else null (the page
    // could not answer); nothing when this object went first.
    void ask(const char* name, GVariant* parameters, const char* reply_type,
             std::function<void(GVariant*)> done);
    void geometry_changed();
    void take_snapshot(WebKitSnapshotRegion region, bool show_layer_after, std::function<void(tarn::RasterImage)> done);

    WebKitWebView* view_;
    GObjectRef<GCancellable> cancellable_;
    DocumentTree tree_;
    std::function<void()> geometry_handler_;
    std::function<void(DocumentId, std::uint32_t, std::uint32_t)> reflow_handler_;
    std::size_t bytes_sent_ = 0;
};

}  // namespace layer
