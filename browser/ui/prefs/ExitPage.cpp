/*
 * Mirrors the draft's four clear-at-exit flags as check boxes. The constructor ticks them from the
 * draft and store copies each one back, so an unticked box turns its flag off.
 */
#include "browser/ui/prefs/ExitPage.h"

namespace pelko {

ExitPage::ExitPage(SettingsDraft& draft) : SettingsPage(draft) {
    cookies_.set_active(draft.clear_cookies);
    history_.set_active(draft.clear_history);
    temporary_.set_active(draft.clear_temporary_files);
    closed_.set_active(draft.clear_closed_tabs);
    for (Gtk::CheckButton* box : {&cookies_, &history_, &temporary_, &closed_})
        pack_start(*box, Gtk::PACK_SHRINK);
}

void ExitPage::store() {
    draft_.clear_cookies = cookies_.get_active();
    draft_.clear_history = history_.get_active();
    draft_.clear_temporary_files = temporary_.get_active();
    draft_.clear_closed_tabs = closed_.get_active();
}

}  // namespace pelko
