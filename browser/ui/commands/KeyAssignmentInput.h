#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "browser/input/KeyPressTracker.h"
#include "browser/input/TabFunction.h"
#include "browser/settings/AppSettings.h"

namespace pelko {

// Runs the key assignments of the settings on a window's key presses: once per press of
// the key (holding it runs nothing more), and only for keys nobody else wanted. A key
// typed into a text box of the window (the address box) never runs one; a key the page
// takes (typing into a form field) is not handed back by the engine, so it runs nothing
// either; dialogs are windows of their own and never reach it. Functions run from the
// main loop after the event.
//
// Holds a reference on the window. `settings` must outlive it. UI thread only; no
// exception leaves the GTK callbacks.
class KeyAssignmentInput {
public:
    using Runner = std::function<void(TabFunction)>;

    // `run` runs a function on the window's active tab (nothing without one).
    KeyAssignmentInput(GtkWindow* window, const AppSettings& settings, Runner run);
    ~KeyAssignmentInput();
    KeyAssignmentInput(const KeyAssignmentInput&) = delete;
    KeyAssignmentInput& operator=(const KeyAssignmentInput&) = delete;

    // The normalized key value of a key event as names know it: the key's own value
    // without Shift, Ctrl, Alt or Caps Lock (Shift+1 is "1"), keeping Num Lock.
    static std::int32_t key_of(const GdkEventKey* event);

private:
    static gboolean on_key_seen(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean on_key_unwanted(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self);

    bool typing_into_text() const;

    GtkWindow* window_;
    const AppSettings& settings_;
    Runner run_;
    KeyPressTracker presses_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelko
