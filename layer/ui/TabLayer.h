#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "layer/edit/LayerHost.h"
#include "layer/edit/PageLayer.h"
#include "layer/ui/LayerOverlay.h"
#include "layer/ui/WebKitDocumentView.h"

namespace layer {

class TileRenderer;

// A tab's web view with its annotation layer: a Gtk::Overlay holding the view and, above
// it, the LayerOverlay; the page's documents (WebKitDocumentView) and the layer's logic
// (PageLayer) wired together. The tab places this widget where the view would go.
// `view_widget` is the view's gtkmm wrapper; `host` and `renderer` must outlive this
// object. UI thread only.
class TabLayer : public Gtk::Overlay {
public:
    TabLayer(WebKitWebView* view, Gtk::Widget& view_widget, LayerHost& host, TileRenderer& renderer);
    ~TabLayer() override;

    PageLayer& layer() { return layer_; }
    WebKitDocumentView& documents() { return documents_; }
    LayerOverlay& overlay() { return overlay_; }

    // A tool mode takes the mouse over the page; browse mode lets it through.
    void set_tool_mode(bool tool);
    // The keyboard goes to the overlay in a tool mode, to the page while browsing.
    void focus();
    // Repaints the tool's feedback (a client rectangle, or all).
    void repaint_feedback(const std::optional<memo::Rect>& client);

private:
    Gtk::Widget& view_widget_;
    WebKitDocumentView documents_;
    PageLayer layer_;
    LayerOverlay overlay_;
};

}  // namespace layer
