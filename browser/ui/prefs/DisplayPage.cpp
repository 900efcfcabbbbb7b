/*
 * Ticks the double-buffer box from the draft; store in the header writes it back.
 */
#include "browser/ui/prefs/DisplayPage.h"

namespace pelko {

DisplayPage::DisplayPage(SettingsDraft& draft) : SettingsPage(draft) {
    double_buffer_.set_active(draft.double_buffer);
    pack_start(double_buffer_, Gtk::PACK_SHRINK);
}

}  // namespace pelko
