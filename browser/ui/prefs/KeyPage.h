#pragma once

#include "browser/ui/prefs/KeyCaptureEntry.h"
#include "browser/ui/prefs/SettingsPage.h"
#include "browser/ui/prefs/TextList.h"

namespace pelko {

// "キーの割り当て": the key list; a key is entered by pressing it in the key box.
class KeyPage : public SettingsPage {
public:
    explicit KeyPage(SettingsDraft& draft);
    void store() override {}

    KeyCaptureEntry& key_box() { return key_; }
    Gtk::ComboBoxText& function() { return function_; }
    Gtk::Button& add_button() { return add_; }

private:
    void add_entry();
    void remove();

    TextList list_{{{"キー操作", 150}, {"動作", 300}}};
    KeyCaptureEntry key_;
    Gtk::ComboBoxText function_;
    Gtk::Button add_{"追加"};
    Gtk::Button remove_{"削除"};
};

}  // namespace pelko
