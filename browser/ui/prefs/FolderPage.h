#pragma once

#include "browser/ui/prefs/SettingsPage.h"

namespace pelko {

// "フォルダ": the memo folder, typed or chosen with a folder browser.
class FolderPage : public SettingsPage {
public:
    explicit FolderPage(SettingsDraft& draft);
    void store() override;

    Gtk::Entry& folder() { return folder_; }

private:
    void browse();

    Gtk::Entry folder_;
    Gtk::Button browse_{"..."};
};

}  // namespace pelko
