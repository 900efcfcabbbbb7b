#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include "layer/edit/MouseEvent.h"

namespace layer {

class PageLayer;

// The transparent drawing area laid over a tab's web view. In a tool mode it takes the
// mouse and hands it to the layer; what the layer passes on (a press outside the page's
// content, the middle button, the wheel) goes to the web view, and so does the rest of a
// drag the page took. It paints the current tool's feedback. While browsing it lets every
// event through to the web view, whose own button and motion events it then reads first (a
// text-box link click is consumed there).
//
// Owned by the tab's Gtk::Overlay; `layer` and `view` must outlive it. UI thread only; no
// exception leaves the GTK callbacks.
class LayerOverlay : public Gtk::DrawingArea {
public:
    LayerOverlay(PageLayer& layer, WebKitWebView* view, Gtk::Overlay& parent);
    ~LayerOverlay() override;

    // True in a tool mode: the overlay takes the mouse.
    void set_taking_input(bool taking);
    bool taking_input() const { return taking_input_; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void on_realize() override;
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_button_release_event(GdkEventButton* event) override;
    bool on_motion_notify_event(GdkEventMotion* event) override;
    bool on_scroll_event(GdkEventScroll* event) override;

private:
    static gboolean on_view_button(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_view_motion(GtkWidget*, GdkEventMotion* event, gpointer self);

    // Routes an event through the layer; true when it goes on to the page.
    bool route(const MouseEvent& event);
    void forward(GdkEvent* event);
    void apply_pass_through();

    PageLayer& layer_;
    WebKitWebView* view_;
    Gtk::Overlay& parent_;
    bool taking_input_ = false;
    // A press the page took: the rest of that drag goes to the page too.
    guint page_drag_button_ = 0;
};

}  // namespace layer
