/*
 * Shows one check box per association kind, ticked from the desktop's current associations. On OK
 * it passes both the shown and the chosen states to FileAssociations::apply.
 */
#include "browser/ui/prefs/AssociationPage.h"

namespace pelko {

AssociationPage::AssociationPage(SettingsDraft& draft, FileAssociations& associations)
    : SettingsPage(draft), associations_(associations), shown_(associations.current()) {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i].set_label(std::string(FileAssociations::kind(i).label));
        boxes_[i].set_active(shown_[i]);
        column_.pack_start(boxes_[i], Gtk::PACK_SHRINK);
    }
    column_.set_border_width(6);
    group_.add(column_);
    pack_start(group_, Gtk::PACK_SHRINK);
}

void AssociationPage::store() {
    FileAssociations::Boxes chosen{};
    for (std::size_t i = 0; i < boxes_.size(); ++i) chosen[i] = boxes_[i].get_active();
    // As the platform's registry failures were: nothing is shown when a write fails.
    associations_.apply(shown_, chosen);
    // shown_ becomes the chosen state, so a later store compares against what this one applied.
    shown_ = chosen;
}

}  // namespace pelko
