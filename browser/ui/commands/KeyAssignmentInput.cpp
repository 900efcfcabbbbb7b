/*
 * Turns a window's key presses into queued tab functions. A first handler records every press in
 * the tracker, and release and focus-out end or forget presses. An after-handler, reached only by
 * keys nothing else handled, matches the key against the settings' assignments and takes the press
 * from the tracker. A matched function is queued on the main loop and runs only while the alive
 * token still locks.
 */
#include "browser/ui/commands/KeyAssignmentInput.h"

#include <glibmm/main.h>

#include "browser/input/KeyAssignmentMatcher.h"
#include "browser/input/KeyNames.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

KeyAssignmentInput::KeyAssignmentInput(GtkWindow* window, const AppSettings& settings, Runner run)
    : window_(GTK_WINDOW(g_object_ref(window))), settings_(settings), run_(std::move(run)) {
    // Runs before the window's own handling and answers FALSE, so each press, repeats included, is
    // recorded and still travels on.
    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key_seen), this);
    // After the window's own handling: the focus widget (a text box, the page) had the key
    // first and did not want it.
    g_signal_connect_after(window_, "key-press-event", G_CALLBACK(on_key_unwanted), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(on_key_release), this);
    // Focus-out forgets all held keys, as their releases may never reach this window.
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
}

KeyAssignmentInput::~KeyAssignmentInput() {
    // Disconnecting before dropping the reference stops callbacks from reaching a freed object;
    // alive_ dies with the members, so queued functions find it expired.
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_unref(window_);
}

std::int32_t KeyAssignmentInput::key_of(const GdkEventKey* event) {
    GdkDisplay* display =
        event->window != nullptr ? gdk_window_get_display(event->window) : gdk_display_get_default();
    GdkKeymap* keymap = gdk_keymap_get_for_display(display);
    // Stripping these modifiers translates the key at its base level: Shift+1 gives the keyval of
    // 1. Num Lock is kept, so keypad keys keep their digits; if translation fails, the event's own
    // keyval is used.
    const auto state = static_cast<GdkModifierType>(
        event->state & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_LOCK_MASK));
    guint key = 0;
    if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, state, event->group, &key,
                                             nullptr, nullptr, nullptr))
        key = event->keyval;
    return normalized_key(key);
}

gboolean KeyAssignmentInput::on_key_seen(GtkWidget*, GdkEventKey* event, gpointer self) {
    static_cast<KeyAssignmentInput*>(self)->presses_.key_down(event->hardware_keycode, event->time);
    return FALSE;
}

gboolean KeyAssignmentInput::on_key_release(GtkWidget*, GdkEventKey* event, gpointer self) {
    static_cast<KeyAssignmentInput*>(self)->presses_.key_up(event->hardware_keycode);
    return FALSE;
}

gboolean KeyAssignmentInput::on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self) {
    static_cast<KeyAssignmentInput*>(self)->presses_.clear();
    return FALSE;
}

bool KeyAssignmentInput::typing_into_text() const {
    GtkWidget* focus = gtk_window_get_focus(window_);
    return focus != nullptr && (GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus));
}

gboolean KeyAssignmentInput::on_key_unwanted(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<KeyAssignmentInput*>(data);
    try {
        if (self->settings_.key_assignments.empty() || self->typing_into_text()) return FALSE;
        const KeyModifiers held{(event->state & GDK_CONTROL_MASK) != 0, (event->state & GDK_SHIFT_MASK) != 0,
                                (event->state & GDK_MOD1_MASK) != 0};
        const std::optional<std::size_t> match =
            KeyAssignmentMatcher::match(self->settings_.key_assignments, key_of(event), held);
        // No match passes the key on; a match whose press the tracker will not give out, as for a
        // held key's repeats, is still swallowed.
        if (!match || !self->presses_.take(event->hardware_keycode, event->time)) return match ? TRUE : FALSE;
        const std::optional<TabFunction> function =
            tab_function_of(self->settings_.key_assignments[*match].function);
        if (function && self->run_) {
            Glib::signal_idle().connect_once(
                [alive = std::weak_ptr<bool>(self->alive_), self, f = *function] {
                    try {
                        if (alive.lock()) self->run_(f);
                    } catch (const std::exception& error) {
                        tarn::dlog() << "Tab function: " << error.what() << "\n";
                    }
                });
        }
        return TRUE;
    } catch (const std::exception& error) {
        tarn::dlog() << "Key assignment: " << error.what() << "\n";
    }
    return FALSE;
}

}  // namespace pelko
