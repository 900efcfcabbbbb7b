#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "layer/edit/LayerHost.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/ToolServices.h"
#include "layer/ui/LayerOverlay.h"
#include "layer/ui/TextEditor.h"
#include "layer/ui/WebKitDocumentView.h"

namespace layer {

class TileRenderer;

// A tab's web view with its annotation layer: a Gtk::Overlay holding the view and, above
// it, the LayerOverlay and the text editor; the page's documents (WebKitDocumentView) and
// the layer's logic (PageLayer) wired together. The tab places this widget where the view
// would go. A file dropped on the page becomes a photo where it was dropped (a picture) or
// is opened by the tab (anything else).
// `view_widget` is the view's gtkmm wrapper; `host` and `renderer` must outlive this
// object. UI thread only.
class TabLayer : public Gtk::Overlay {
public:
    TabLayer(WebKitWebView* view, Gtk::Widget& view_widget, LayerHost& host, TileRenderer& renderer);
    ~TabLayer() override;

    PageLayer& layer() { return layer_; }
    WebKitDocumentView& documents() { return documents_; }
    LayerOverlay& overlay() { return overlay_; }
    TextEditor& editor() { return editor_; }
    WebKitWebView* web_view() const { return view_; }

    // A tool mode takes the mouse over the page; browse mode lets it through.
    void set_tool_mode(bool tool);
    // The keyboard goes to the overlay in a tool mode, to the page while browsing.
    void focus();
    // Repaints the tool's feedback (a client rectangle, or all).
    void repaint_feedback(const std::optional<memo::Rect>& client);
    // The pointer over the page in a tool mode.
    void set_cursor(ToolCursor cursor);
    // Where the pointer is over the page (client coordinates), or nullopt.
    std::optional<memo::Point> pointer() const;

private:
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
    // A drag from outside the page that offers addresses or files: the tab takes its drop.
    bool takes_drop(GdkDragContext* context) const;
    static void on_drag_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint info,
                             guint time, gpointer self);
    void drop(const std::string& uri, memo::Point client);

    WebKitWebView* view_;
    Gtk::Widget& view_widget_;
    LayerHost& host_;
    WebKitDocumentView documents_;
    PageLayer layer_;
    LayerOverlay overlay_;
    TextEditor editor_;
    // A drop of ours is waiting for its data.
    bool taking_drop_ = false;
    memo::Point drop_point_;
};

}  // namespace layer
