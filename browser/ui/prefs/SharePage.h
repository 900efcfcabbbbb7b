#pragma once

#include "browser/ui/prefs/SettingsPage.h"
#include "browser/ui/prefs/TextList.h"

namespace pelko {

// "通信": the share server (and the one the command line chose for this run), whether it is
// reached encrypted (TLS), the private area, position sharing, the user name and its
// password (shown as dots, kept in the desktop's secret store), the message check time,
// live sharing and whether local pages are shared.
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
    Gtk::CheckButton tls_{"暗号化（TLS）"};
    Gtk::Entry user_;
    Gtk::Entry password_;
    Gtk::SpinButton check_time_;
    Gtk::CheckButton live_sharing_{"ライブ共有（ほかのユーザーのメモと届いたメッセージをすぐに表示する）"};
    Gtk::CheckButton share_local_pages_{"ローカルのページ（file: など）とスタートページのメモも共有する"};
    int shown_port_ = 0;
    int shown_check_time_ = 0;
};

}  // namespace pelko
