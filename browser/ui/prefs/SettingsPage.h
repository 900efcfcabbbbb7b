#pragma once

#include <gtkmm.h>

#include "browser/prefs/SettingsDraft.h"

namespace pelko {

// One page of the settings dialog. It shows the draft's values when made; list buttons
// change the draft's lists at once; `store` copies the other controls into the draft when
// the dialog closes with OK. Texts cross from Shift_JIS to UTF-8 at the widgets.
// UI thread only.
class SettingsPage : public Gtk::Box {
public:
    explicit SettingsPage(SettingsDraft& draft) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), draft_(draft) {
        set_border_width(12);
    }
    virtual void store() = 0;

protected:
    SettingsDraft& draft_;
};

}  // namespace pelko
