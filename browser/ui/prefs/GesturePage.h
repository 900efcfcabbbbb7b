#pragma once

#include "browser/ui/prefs/SettingsPage.h"
#include "browser/ui/prefs/TextList.h"

namespace pelko {

// "マウスジェスチャ": the rocker functions and the gesture list. A gesture is made with
// the arrow buttons.
class GesturePage : public SettingsPage {
public:
    explicit GesturePage(SettingsDraft& draft);
    void store() override;

private:
    void add_entry();
    void remove();
    void append_arrow(std::string_view arrow);

    Gtk::ComboBoxText left_right_;
    Gtk::ComboBoxText right_left_;
    TextList list_{{{"ジェスチャー", 200}, {"動作", 300}}};
    Gtk::Entry gesture_;
    Gtk::Button up_{"↑"};
    Gtk::Button right_{"→"};
    Gtk::Button left_{"←"};
    Gtk::Button down_{"↓"};
    Gtk::Button clear_{"クリア"};
    Gtk::ComboBoxText function_;
    Gtk::Button add_{"追加"};
    Gtk::Button remove_{"削除"};
};

}  // namespace pelko
