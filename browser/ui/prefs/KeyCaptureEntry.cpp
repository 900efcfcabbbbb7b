/*
 * Turns key presses into a key-assignment text. Each press goes to capture_ together with the held
 * modifiers, and the entry shows the text it returns. Releases and focus loss are also reported to
 * capture_, so its record of held keys stays in step with the keyboard.
 */
#include "browser/ui/prefs/KeyCaptureEntry.h"

#include "browser/ui/commands/KeyAssignmentInput.h"

namespace pelko {

KeyCaptureEntry::KeyCaptureEntry() {
    // Keys make the text; nothing is typed, pasted or dropped into it.
    set_editable(false);
}

bool KeyCaptureEntry::on_key_press_event(GdkEventKey* event) {
    const bool control = (event->state & GDK_CONTROL_MASK) != 0;
    const bool alt = (event->state & GDK_MOD1_MASK) != 0;
    const bool focus_key = (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab ||
                            event->keyval == GDK_KEY_KP_Tab) &&
                           !control && !alt;
    // Plain Tab and Escape go to the normal entry handling, so focus can still leave the entry.
    // Tab with Control or Alt is captured as a key.
    if (focus_key || event->keyval == GDK_KEY_Escape) return Gtk::Entry::on_key_press_event(event);
    const KeyModifiers held{control, (event->state & GDK_SHIFT_MASK) != 0, alt};
    set_text(capture_.press(KeyAssignmentInput::key_of(event), held));
    // Moves the cursor to the end of the new text.
    set_position(-1);
    return true;
}

bool KeyCaptureEntry::on_key_release_event(GdkEventKey* event) {
    capture_.release(KeyAssignmentInput::key_of(event));
    return true;
}

bool KeyCaptureEntry::on_focus_out_event(GdkEventFocus* event) {
    capture_.clear();
    return Gtk::Entry::on_focus_out_event(event);
}

}  // namespace pelko
