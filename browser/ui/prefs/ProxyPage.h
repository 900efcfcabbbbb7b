#pragma once

#include "browser/ui/prefs/SettingsPage.h"
#include "browser/ui/prefs/TextList.h"

namespace pelko {

// "Proxyリスト": the registered proxies ("host:port") and the proxy login.
class ProxyPage : public SettingsPage {
public:
    explicit ProxyPage(SettingsDraft& draft);
    void store() override;

private:
    void add_entry();
    void remove();

    Gtk::Entry server_;
    Gtk::Button add_{"追加"};
    TextList list_{{{"", 0}}};
    Gtk::Button remove_{"削除"};
    Gtk::Entry login_;
    Gtk::Entry password_;
};

}  // namespace pelko
