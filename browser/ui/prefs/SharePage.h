#pragma once

#include "browser/ui/prefs/SettingsPage.h"
#include "browser/ui/prefs/TextList.h"

namespace pelko {

// "通信": the share server, the private area, position sharing, the user name and the
// message check time.
class SharePage : public SettingsPage {
public:
    explicit SharePage(SettingsDraft& draft);
    void store() override;

private:
    void remove();

    Gtk::Entry server_;
    Gtk::SpinButton port_;
    TextList private_{{{"", 0}}};
    Gtk::Button remove_{"削除"};
    Gtk::CheckButton share_position_{"位置情報も共有する"};
    Gtk::Entry user_;
    Gtk::SpinButton check_time_;
    int shown_port_ = 0;
    int shown_check_time_ = 0;
};

}  // namespace pelko
