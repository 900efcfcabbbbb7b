/*
 * Turns GTK button, motion and scroll events into the layer's MouseEvent and sends them through
 * PageLayer::on_mouse, which decides whether each one goes on to the web view. There are two
 * regimes. In a tool mode the overlay's own handlers take the mouse and forward a retargeted copy
 * of each event the layer passes on. While browsing, pass-through lets events reach the web view,
 * and the view signal handlers connected in the constructor ask the layer first, stopping the
 * page's handling when the layer keeps an event. page_drag_button_ records a press the page took,
 * so the rest of that drag is forwarded without asking the layer. set_taking_input switches
 * regimes; realize applies the pass-through flags again.
 */
#include "layer/ui/LayerOverlay.h"

#include "foundation/stream/DebugLog.h"
#include "layer/edit/PageLayer.h"

namespace layer {

namespace {

// GTK numbers the buttons 1 to 3 as left, middle and right; any other number (side buttons, for
// example) maps to None, which mouse_event_of drops.
MouseButton button_of(guint button) {
    switch (button) {
        case 1:
            return MouseButton::Left;
        case 2:
            return MouseButton::Middle;
        case 3:
            return MouseButton::Right;
        default:
            return MouseButton::None;
    }
}

// Only the three button bits and Shift and Control are carried; other modifiers such as Alt never
// reach the layer.
std::uint32_t flags_of(guint state) {
    std::uint32_t flags = 0;
    if ((state & GDK_BUTTON1_MASK) != 0) flags |= kLeftHeld;
    if ((state & GDK_BUTTON2_MASK) != 0) flags |= kMiddleHeld;
    if ((state & GDK_BUTTON3_MASK) != 0) flags |= kRightHeld;
    if ((state & GDK_SHIFT_MASK) != 0) flags |= kShiftHeld;
    if ((state & GDK_CONTROL_MASK) != 0) flags |= kControlHeld;
    return flags;
}

// The casts truncate toward zero, so (12.7, -0.5) becomes (12, 0).
memo::Point point_of(double x, double y) { return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}; }

// A single press or a release of buttons 1 to 3; double-click presses are the page's.
std::optional<MouseEvent> mouse_event_of(const GdkEventButton* event) {
    // Because no event is made for these buttons, the overlay handlers swallow them while the view
    // handlers leave them to the page.
    const MouseButton button = button_of(event->button);
    if (button == MouseButton::None) return std::nullopt;
    MouseEvent mouse;
    mouse.button = button;
    mouse.point = point_of(event->x, event->y);
    if (event->type == GDK_BUTTON_PRESS) {
        mouse.action = MouseAction::Press;
        mouse.flags = flags_of(event->state);
    } else if (event->type == GDK_BUTTON_RELEASE) {
        // Button is 1 to 3 here, so the shift stays within the three button masks: releasing
        // button 3 clears GDK_BUTTON1_MASK << 2, which is GDK_BUTTON3_MASK, so with buttons 1 and
        // 3 held the flags keep only kLeftHeld.
        mouse.action = MouseAction::Release;
        // GTK tells the state before the event; the released button is no longer held.
        mouse.flags = flags_of(event->state & ~(GDK_BUTTON1_MASK << (event->button - 1)));
    } else {
        return std::nullopt;
    }
    return mouse;
}

// A motion names no button; held buttons reach the layer only through the flags.
MouseEvent move_of(const GdkEventMotion* event) {
    return MouseEvent{MouseAction::Move, MouseButton::None, flags_of(event->state), point_of(event->x, event->y)};
}

}  // namespace

// The view signals carry this as their data, so the destructor must disconnect them before the
// overlay goes.
LayerOverlay::LayerOverlay(PageLayer& layer, WebKitWebView* view, Gtk::Overlay& parent)
    : layer_(layer), view_(view), parent_(parent) {
    set_app_paintable(true);
    set_can_focus(true);
    // Without these masks the overlay's window would not receive the events its handlers below
    // expect; smooth scroll lets wheel deltas arrive so they can be forwarded.
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK |
               Gdk::SMOOTH_SCROLL_MASK);
    // Before the engine's own handlers, so that browse mode sees the page's clicks first.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_view_button), this);
    // One handler serves press and release, because mouse_event_of tells them apart by the event
    // type.
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_view_button), this);
    g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_view_motion), this);
}

// Removes every handler on the view whose data is this, so no view signal calls into a destroyed
// overlay.
LayerOverlay::~LayerOverlay() { g_signal_handlers_disconnect_by_data(view_, this); }

// An unchanged value returns early, keeping any page drag. A real switch drops the drag state,
// since a drag begun under one regime is not continued under the other, and redraws so the
// feedback follows.
void LayerOverlay::set_taking_input(bool taking) {
    if (taking_input_ == taking) return;
    taking_input_ = taking;
    page_drag_button_ = 0;
    apply_pass_through();
    queue_draw();
}

// The GdkWindow exists only from realize on; before that apply_pass_through could set only the
// overlay's flag.
void LayerOverlay::on_realize() {
    Gtk::DrawingArea::on_realize();
    apply_pass_through();
}

void LayerOverlay::apply_pass_through() {
    // Both are needed for the wheel to reach the page through the overlay.
    gtk_overlay_set_overlay_pass_through(parent_.gobj(), GTK_WIDGET(gobj()), !taking_input_);
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(gobj()))) gdk_window_set_pass_through(window, !taking_input_);
}

// The clip is rounded outward: extents (10.2, 5.0, 20.3, 7.5) give the rect {10, 5, 21, 8}.
// Exceptions are logged rather than thrown through the GTK callback, and true ends the draw either
// way.
bool LayerOverlay::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    try {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cr->get_clip_extents(x1, y1, x2, y2);
        const memo::Rect clip{static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1),
                              static_cast<std::int32_t>(x2 + 0.999), static_cast<std::int32_t>(y2 + 0.999)};
        layer_.draw_feedback(cr->cobj(), clip);
    } catch (...) {
        tarn::dlog() << "Layer overlay: drawing failed\n";
    }
    return true;
}

// Any exception counts as false, so a failing layer keeps the event instead of passing it to the
// page.
bool LayerOverlay::route(const MouseEvent& event) {
    try {
        return layer_.on_mouse(event);
    } catch (const std::exception& error) {
        tarn::dlog() << "Layer mouse: " << error.what() << "\n";
    } catch (...) {
        tarn::dlog() << "Layer mouse: failed\n";
    }
    return false;
}

// The copy holds its own reference to the original window, which is dropped before the view's
// window replaces it; gdk_event_free later releases that one. If the view has no window yet,
// nothing is forwarded.
void LayerOverlay::forward(GdkEvent* event) {
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view_));
    if (target == nullptr) return;
    GdkEvent* copy = gdk_event_copy(event);
    if (copy->any.window != nullptr) g_object_unref(copy->any.window);
    copy->any.window = GDK_WINDOW(g_object_ref(target));
    gtk_widget_event(GTK_WIDGET(view_), copy);
    gdk_event_free(copy);
}

bool LayerOverlay::on_button_press_event(GdkEventButton* event) {
    if (!taking_input_) return false;
    // While the page owns a drag, further presses go to it without the layer being asked.
    if (page_drag_button_ != 0) {
        forward(reinterpret_cast<GdkEvent*>(event));
        return true;
    }
    std::optional<MouseEvent> mouse = mouse_event_of(event);
    // Other buttons and double-clicks are swallowed here rather than passed on.
    if (!mouse) return true;
    if (mouse->button == MouseButton::Left || mouse->button == MouseButton::Right) grab_focus();
    // When the layer passes the press on, the page owns the drag until this same button is
    // released.
    if (route(*mouse)) {
        page_drag_button_ = event->button;
        forward(reinterpret_cast<GdkEvent*>(event));
    }
    return true;
}

bool LayerOverlay::on_button_release_event(GdkEventButton* event) {
    if (!taking_input_) return false;
    if (page_drag_button_ != 0) {
        forward(reinterpret_cast<GdkEvent*>(event));
        // Only the release of the button that began the drag ends it: with a drag on button 1, a
        // press and release of button 3 are forwarded and the drag goes on until button 1 is
        // released.
        if (event->button == page_drag_button_) page_drag_button_ = 0;
        return true;
    }
    std::optional<MouseEvent> mouse = mouse_event_of(event);
    // Without a page drag, a release still goes to the page when the layer passes it on.
    if (mouse && route(*mouse)) forward(reinterpret_cast<GdkEvent*>(event));
    return true;
}

bool LayerOverlay::on_motion_notify_event(GdkEventMotion* event) {
    if (!taking_input_) return false;
    // During a page drag, motion bypasses the layer entirely.
    if (page_drag_button_ != 0 || route(move_of(event))) forward(reinterpret_cast<GdkEvent*>(event));
    return true;
}

bool LayerOverlay::on_scroll_event(GdkEventScroll* event) {
    // The wheel always belongs to the page.
    if (taking_input_) forward(reinterpret_cast<GdkEvent*>(event));
    return true;
}

// For the view's handlers, FALSE lets WebKit handle the event and TRUE stops it, so an event the
// layer keeps never reaches the page.
gboolean LayerOverlay::on_view_button(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<LayerOverlay*>(data);
    // In a tool mode the overlay has the mouse; what reaches the view here was passed on.
    if (self->taking_input_) return FALSE;
    std::optional<MouseEvent> mouse = mouse_event_of(event);
    if (!mouse) return FALSE;
    return self->route(*mouse) ? FALSE : TRUE;
}

gboolean LayerOverlay::on_view_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<LayerOverlay*>(data);
    if (self->taking_input_) return FALSE;
    // Same rule as for buttons: a move the layer keeps is hidden from the page.
    return self->route(move_of(event)) ? FALSE : TRUE;
}

}  // namespace layer
