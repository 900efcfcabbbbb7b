#pragma once

#include <array>

#include "browser/prefs/FileAssociations.h"
#include "browser/ui/prefs/SettingsPage.h"

namespace pelko {

// "関連付け": whether the desktop opens pages, files and addresses of each kind with
// Pelko. Not a setting: OK writes the desktop's associations for the boxes the user
// changed. `associations` must outlive the page.
class AssociationPage : public SettingsPage {
public:
    AssociationPage(SettingsDraft& draft, FileAssociations& associations);
    void store() override;

    Gtk::CheckButton& box(std::size_t kind) { return boxes_[kind]; }

private:
    FileAssociations& associations_;
    FileAssociations::Boxes shown_{};
    Gtk::Frame group_{"関連付けるタイプ"};
    Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 2};
    std::array<Gtk::CheckButton, FileAssociations::kKindCount> boxes_;
};

}  // namespace pelko
