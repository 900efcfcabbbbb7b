/*
 * Reads gestures from a WebKit view's mouse events before the engine does, answering TRUE for
 * events the router consumes. A right press that starts a gesture is copied and held. When the
 * release is judged a plain right click, the copy and the release are sent back through the view
 * with replaying_ set so that they pass. Picked functions are queued through run_later and skipped
 * once alive_ is cleared.
 */
#include "browser/ui/commands/PageGestureInput.h"

#include <glibmm/main.h>

#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

using Button = BrowseMouseRouter::Button;
using Verdict = BrowseMouseRouter::Verdict;

// Button 1 is left and 3 is right; the middle button and any others are Other.
Button button_of(guint number) {
    switch (number) {
        case GDK_BUTTON_PRIMARY:
            return Button::Left;
        case GDK_BUTTON_SECONDARY:
            return Button::Right;
        default:
            return Button::Other;
    }
}

// Runs a handler from a GTK callback; nothing may unwind into C.
template <typename Handler>
gboolean guarded(const char* where, Handler handler) {
    // An exception answers FALSE, so the event goes on to the engine as if unseen.
    try {
        return handler() ? TRUE : FALSE;
    } catch (const std::exception& error) {
        tarn::dlog() << where << ": " << error.what() << "\n";
    } catch (...) {
        tarn::dlog() << where << ": failed\n";
    }
    return FALSE;
}

}  // namespace

// gestures_ is declared before router_, which takes it; gestures_ queues what it picks through
// run_later.
PageGestureInput::PageGestureInput(WebKitWebView* view, const AppSettings& settings, Runner run,
                                   std::function<bool()> browsing)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      run_(std::move(run)),
      gestures_(settings, [this](TabFunction function) { run_later(function); }),
      router_(gestures_),
      browsing_(std::move(browsing)) {
    // Connected before the view's own handlers, so a TRUE answer here keeps the event from the
    // engine.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(view_, "grab-broken-event", G_CALLBACK(on_grab_broken), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
}

PageGestureInput::~PageGestureInput() {
    *alive_ = false;
    g_signal_handlers_disconnect_by_data(view_, this);
    if (held_press_ != nullptr) gdk_event_free(held_press_);
    g_object_unref(view_);
}

PageGestureInput* PageGestureInput::attach(GtkWidget* owner, WebKitWebView* view, const AppSettings& settings,
                                           Runner run, std::function<bool()> browsing) {
    auto* input = new PageGestureInput(view, settings, std::move(run), std::move(browsing));
    // The owner deletes the reader when it is finalized or when this key is set on it again.
    g_object_set_data_full(G_OBJECT(owner), "pelko-gesture-input", input,
                           [](gpointer data) { delete static_cast<PageGestureInput*>(data); });
    return input;
}

gboolean PageGestureInput::on_button(GtkWidget*, GdkEventButton* event, gpointer self) {
    return guarded("Gesture button", [&] { return static_cast<PageGestureInput*>(self)->button(event); });
}

bool PageGestureInput::button(GdkEventButton* event) {
    // The replayed press and release re-enter this handler through gtk_widget_event; answering
    // false lets them reach the engine.
    if (replaying_) return false;
    // Outside browse mode the router is reset, so a half-read gesture does not carry over into a
    // drawing tool's drag.
    if (browsing_ && !browsing_()) {
        router_.reset();
        return false;
    }
    const Button which = button_of(event->button);
    switch (event->type) {
        case GDK_BUTTON_PRESS: {
            const Verdict verdict = router_.press(which, (event->state & GDK_BUTTON1_MASK) != 0,
                                                  (event->state & GDK_BUTTON3_MASK) != 0, event->x, event->y);
            if (which == Button::Left) left_press_consumed_ = verdict != Verdict::PassOn;
            if (which == Button::Right && verdict == Verdict::Consume && router_.gesture_in_progress()) {
                if (held_press_ != nullptr) gdk_event_free(held_press_);
                // Copied because the event belongs to GDK only for this callback; any earlier copy
                // is freed first, so only one press is held.
                held_press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
            }
            return verdict != Verdict::PassOn;
        }
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
            // The page gets its right clicks one by one, and no double click of a press
            // it never saw.
            return which == Button::Right || (which == Button::Left && left_press_consumed_);
        case GDK_BUTTON_RELEASE: {
            const Verdict verdict = router_.release(which, event->x, event->y);
            // The replay uses the held copy, so it comes before the copy is freed; every right
            // release frees it.
            if (verdict == Verdict::ReplayRightClick) replay_right_click(event);
            if (which == Button::Right && held_press_ != nullptr) {
                gdk_event_free(held_press_);
                held_press_ = nullptr;
            }
            return verdict != Verdict::PassOn;
        }
        default:
            return false;
    }
}

void PageGestureInput::replay_right_click(GdkEventButton* release) {
    if (held_press_ == nullptr) return;
    // The page takes the click as happening now: the menu's grab needs a time that is
    // not older than the release.
    reinterpret_cast<GdkEventButton*>(held_press_)->time = release->time;
    replaying_ = true;
    gtk_widget_event(GTK_WIDGET(view_), held_press_);
    gtk_widget_event(GTK_WIDGET(view_), reinterpret_cast<GdkEvent*>(release));
    replaying_ = false;
}

gboolean PageGestureInput::on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<PageGestureInput*>(data);
    return guarded("Gesture motion", [&] {
        // Motion always answers false, so the page still sees the pointer move while a gesture is
        // read.
        if (!self->replaying_ && (!self->browsing_ || self->browsing_()))
            self->router_.move(event->x, event->y);
        return false;
    });
}

gboolean PageGestureInput::on_grab_broken(GtkWidget*, GdkEventGrabBroken*, gpointer data) {
    auto* self = static_cast<PageGestureInput*>(data);
    return guarded("Gesture grab", [&] {
        // A lost grab means the release may never come, so the gesture being read is dropped.
        self->router_.reset();
        return false;
    });
}

gboolean PageGestureInput::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                           WebKitHitTestResult*, gpointer data) {
    auto* self = static_cast<PageGestureInput*>(data);
    // TRUE while a gesture is in progress stops WebKit from showing its context menu.
    return guarded("Gesture menu", [&] { return self->router_.gesture_in_progress(); });
}

void PageGestureInput::run_later(TabFunction function) {
    // The lambda holds this raw; the weak flag, checked first, tells whether the reader still
    // exists.
    if (!run_) return;
    Glib::signal_idle().connect_once([alive = std::weak_ptr<bool>(alive_), this, function] {
        try {
            if (auto token = alive.lock(); token && *token) run_(function);
        } catch (const std::exception& error) {
            tarn::dlog() << "Tab function: " << error.what() << "\n";
        }
    });
}

}  // namespace pelko
