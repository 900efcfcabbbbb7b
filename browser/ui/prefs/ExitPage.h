#pragma once

#include "browser/ui/prefs/SettingsPage.h"

namespace pelko {

// "終了時処理": what the end of a run clears.
class ExitPage : public SettingsPage {
public:
    explicit ExitPage(SettingsDraft& draft);
    void store() override;

private:
    Gtk::CheckButton cookies_{"クッキー"};
    Gtk::CheckButton history_{"履歴"};
    Gtk::CheckButton temporary_{"一時ファイル"};
    Gtk::CheckButton closed_{"最近閉じた履歴"};
};

}  // namespace pelko
