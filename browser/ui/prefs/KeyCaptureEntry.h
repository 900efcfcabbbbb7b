#pragma once

#include <gtkmm.h>

#include "browser/input/KeyCapture.h"

namespace pelko {

// The key box of the "キーの割り当て" page: pressing keys shows their key text
// ("CTRL + F5") instead of typing. Tab and Shift+Tab still move the focus and Escape
// still closes the dialog, so Tab is taken only with Ctrl or Alt. UI thread only.
class KeyCaptureEntry : public Gtk::Entry {
public:
    KeyCaptureEntry();

protected:
    bool on_key_press_event(GdkEventKey* event) override;
    bool on_key_release_event(GdkEventKey* event) override;
    bool on_focus_out_event(GdkEventFocus* event) override;

private:
    KeyCapture capture_;
};

}  // namespace pelko
