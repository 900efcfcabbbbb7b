#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "browser/input/BrowseMouseRouter.h"
#include "browser/input/MouseGestures.h"

namespace pelko {

// Reads mouse gestures and rocker clicks from a page view's own button and motion events,
// before the engine handles them, while the tab is browsing. The right press is held back
// from the page (the engine would open its context menu on it); when the release shows
// no gesture of the list, the page gets the press and the release together and opens its
// context menu then. A context menu the page asks for while a drag is being read is
// refused. Functions run from the main loop after the event, since one may close the tab.
//
// Holds a reference on the view. `settings` must outlive it. UI thread only; no exception
// leaves the GTK callbacks.
class PageGestureInput {
public:
    using Runner = std::function<void(TabFunction)>;

    // `browsing` answers whether the tab is in browse mode (no drawing tool); null: always.
    PageGestureInput(WebKitWebView* view, const AppSettings& settings, Runner run,
                     std::function<bool()> browsing = {});
    ~PageGestureInput();
    PageGestureInput(const PageGestureInput&) = delete;
    PageGestureInput& operator=(const PageGestureInput&) = delete;

    // Ties a new reader to the life of `owner` (the tab's widget): it goes when the owner
    // goes. Answers the reader.
    static PageGestureInput* attach(GtkWidget* owner, WebKitWebView* view, const AppSettings& settings,
                                    Runner run, std::function<bool()> browsing = {});

private:
    static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean on_grab_broken(GtkWidget*, GdkEventGrabBroken*, gpointer self);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                    gpointer self);

    bool button(GdkEventButton* event);
    void replay_right_click(GdkEventButton* release);
    void run_later(TabFunction function);

    WebKitWebView* view_;
    Runner run_;
    MouseGestures gestures_;
    BrowseMouseRouter router_;
    std::function<bool()> browsing_;
    GdkEvent* held_press_ = nullptr;  // the right press the page has not seen yet
    bool replaying_ = false;
    bool left_press_consumed_ = false;
    // Cleared when the reader goes, so that a function queued for later finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelko
