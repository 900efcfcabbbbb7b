/*
 * Joins a web view and its annotation layer in one overlay widget, and routes files and addresses
 * dropped on it. The constructor stacks the view and the layer's overlay; the text editor adds
 * itself above them when it first opens. It also wires the overlay's press filter and the
 * documents' geometry callback. A drop takes three steps: drag-motion offers a copy, drag-drop
 * records the point and requests the URI list, and drag-data-received takes the first URI and
 * either inserts a photo or passes it to the host. `taking_drop_` links the second step to the
 * third, and the destructor disconnects the raw GTK handlers that carry this object.
 */
#include "layer/ui/TabLayer.h"

#include "foundation/stream/DebugLog.h"
#include "layer/edit/PhotoInsertion.h"

namespace layer {

namespace {

// Maps a tool cursor to a CSS cursor name for GDK; Select, and any value not listed, fall back to
// the crosshair.
const char* cursor_name(ToolCursor cursor) {
    switch (cursor) {
        case ToolCursor::Pen:
            return "pencil";
        case ToolCursor::Eraser:
            return "not-allowed";
        case ToolCursor::Text:
            return "text";
        case ToolCursor::Stamp:
            return "copy";
        case ToolCursor::Select:
            break;
    }
    return "crosshair";
}

// True when any target offered by the drag is text/uri-list, the only type this widget registers
// for.
bool offers_uris(GdkDragContext* context) {
    const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
    for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next)
        if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
    return false;
}

}  // namespace

TabLayer::TabLayer(WebKitWebView* view, Gtk::Widget& view_widget, LayerHost& host, TileRenderer& renderer)
    : view_(view),
      view_widget_(view_widget),
      host_(host),
      documents_(view),
      layer_(documents_, host, renderer),
      overlay_(layer_, view, *this),
      editor_(*this) {
    add(view_widget_);
    view_widget_.show();
    add_overlay(overlay_);
    overlay_.show();
    // A click beside the open editor confirms it, and goes no further.
    overlay_.set_press_filter([this] {
        // With no editor open, false lets the press go on as usual.
        if (!editor_.is_open()) return false;
        editor_.finish(true);
        return true;
    });
    // Each change of the page's geometry reaches the layer through geometry_changed.
    documents_.set_geometry_handler([this] { layer_.geometry_changed(); });
    // Drops land on the overlay (GTK looks no further than the topmost widget under the
    // pointer): files and addresses dropped from outside are ours.
    GtkWidget* target = GTK_WIDGET(overlay_.gobj());
    // A single target entry; the const_cast is there because GtkTargetEntry holds a non-const
    // pointer.
    GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
    // No default behaviours (flags 0): GTK neither highlights nor replies on its own, and the
    // three handlers below decide motion, drop and data.
    gtk_drag_dest_set(target, static_cast<GtkDestDefaults>(0), &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(target, "drag-motion", G_CALLBACK(on_drag_motion), this);
    g_signal_connect(target, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(target, "drag-data-received", G_CALLBACK(on_drag_data), this);
}

TabLayer::~TabLayer() {
    // These handlers get this object as their data, so they must go before it does; the geometry
    // handler is cleared for the same reason.
    g_signal_handlers_disconnect_by_data(overlay_.gobj(), this);
    documents_.set_geometry_handler(nullptr);
    // The view belongs to the tab's PageView, which destroys it.
    remove();
}

void TabLayer::set_tool_mode(bool tool) { overlay_.set_taking_input(tool); }

void TabLayer::focus() {
    if (overlay_.taking_input())
        overlay_.grab_focus();
    else
        view_widget_.grab_focus();
}

void TabLayer::repaint_feedback(const std::optional<memo::Rect>& client) {
    // The rectangle becomes x, y, width and height; for example, left 10, top 20, right 50, bottom
    // 30 repaints 40 × 10 at (10, 20).
    if (client)
        overlay_.queue_draw_area(client->left, client->top, client->right - client->left, client->bottom - client->top);
    else
        overlay_.queue_draw();
}

void TabLayer::set_cursor(ToolCursor cursor) {
    Glib::RefPtr<Gdk::Window> window = overlay_.get_window();
    // An overlay that is not yet realized has no GDK window, and the cursor is left unset.
    if (!window) return;
    window->set_cursor(Gdk::Cursor::create(window->get_display(), cursor_name(cursor)));
}

std::optional<memo::Point> TabLayer::pointer() const {
    // The const_cast is there because the GTK calls take non-const pointers; nothing is modified.
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(const_cast<LayerOverlay&>(overlay_).gobj()));
    if (window == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(const_cast<LayerOverlay&>(overlay_).gobj())))
        return std::nullopt;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkDevice* device = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (device == nullptr) return std::nullopt;
    gint x = 0, y = 0;
    // Reads the position of the default seat's pointer relative to the overlay's window.
    gdk_window_get_device_position(window, device, &x, &y, nullptr);
    const memo::Point point{x, y};
    // Positions outside the allocation are off the page; an x equal to the width is already
    // outside.
    if (x < 0 || y < 0 || x >= overlay_.get_allocated_width() || y >= overlay_.get_allocated_height())
        return std::nullopt;
    return point;
}

// A drop is ours only while the layer holds no left button down and the drag offers URIs.
bool TabLayer::takes_drop(GdkDragContext* context) const {
    // A drag that began inside the page is the page's.
    return !layer_.left_button_down() && offers_uris(context);
}

gboolean TabLayer::on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto* self = static_cast<TabLayer*>(data);
    // The page is not asked: it would decide later, and a drop it declined never arrives.
    if (!self->takes_drop(context)) return FALSE;
    // Answering with the copy action and the drag's time tells the source a drop would be taken
    // here.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean TabLayer::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto* self = static_cast<TabLayer*>(data);
    try {
        if (!self->takes_drop(context)) {
            // Declining also clears the layer's left button, which takes_drop would otherwise keep
            // reading as held.
            self->layer_.forget_left_button();
            return FALSE;
        }
        // The flag and point are kept for on_drag_data, which ignores its own coordinates and
        // handles only data that this drop requested.
        self->taking_drop_ = true;
        self->drop_point_ = {x, y};
        // The data arrives later through drag-data-received; returning TRUE tells GTK the drop is
        // taken.
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
        return TRUE;
    } catch (...) {
        tarn::dlog() << "Drop: failed\n";
    }
    return FALSE;
}

void TabLayer::on_drag_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                            guint, guint time, gpointer data) {
    auto* self = static_cast<TabLayer*>(data);
    // Data requested by anything else passes through untouched.
    if (!self->taking_drop_) return;
    self->taking_drop_ = false;
    // Stopping the emission keeps other handlers from also receiving this drop's data.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    gchar** uris = gtk_selection_data_get_uris(selection);
    // Only the first of several files.
    const std::string first = uris != nullptr && uris[0] != nullptr ? uris[0] : "";
    g_strfreev(uris);
    // The drag is reported as a success only when a URI came; FALSE asks the source to delete
    // nothing.
    gtk_drag_finish(context, !first.empty(), FALSE, time);
    if (first.empty()) return;
    try {
        // Exceptions end here because this is a GTK callback, and a C++ exception must not unwind
        // through C code.
        self->drop(first, self->drop_point_);
    } catch (const std::exception& error) {
        tarn::dlog() << "Drop: " << error.what() << "\n";
    }
}

void TabLayer::drop(const std::string& uri, memo::Point client) {
    // A URI that is not a local file, such as an http address, gives no filename and goes to the
    // host unchanged.
    gchar* file = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    const std::string path = file != nullptr ? file : "";
    g_free(file);
    if (path.empty()) {
        host_.open_file(uri);
        return;
    }
    // A local file is first tried as a photo at the drop point; a file that is not a picture is
    // opened by the host, and an unreadable picture shows the message.
    switch (insert_photo_from_file(layer_, path, client)) {
        case FileDrop::NotAPicture:
            host_.open_file(path);
            break;
        case FileDrop::Unreadable:
            host_.show_message(kUnreadablePictureMessage);
            break;
        case FileDrop::Inserted:
        case FileDrop::Ignored:
            break;
    }
}

}  // namespace layer
