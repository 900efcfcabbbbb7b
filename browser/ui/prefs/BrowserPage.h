/*
 * Declares the browser settings page. Each radio group object is declared before the buttons that
 * join it, because members are built in declaration order and the buttons' constructors take the
 * group.
 */
#pragma once

#include "browser/ui/prefs/SettingsPage.h"

namespace pelko {

// "ブラウザ": the user agent, what pages may do, popups, script errors, the favorites
// order and what opens at start.
class BrowserPage : public SettingsPage {
public:
    explicit BrowserPage(SettingsDraft& draft);
    void store() override;

    // These two boxes are exposed by reference so a caller can read or set them directly.
    Gtk::CheckButton& block_popups() { return popups_; }
    Gtk::CheckButton& run_scripts() { return scripts_; }

private:
    // Connected to each agent button's toggled signal, with the kind that button stands for.
    void on_agent(UserAgentChoice::Kind kind, Gtk::RadioButton& button);

    Gtk::RadioButton::Group agents_;
    Gtk::RadioButton engine_agent_;
    Gtk::RadioButton pelko_agent_;
    Gtk::RadioButton other_agent_;
    Gtk::Entry agent_;
    Gtk::Frame security_frame_;
    Gtk::Grid security_;
    Gtk::CheckButton sounds_{"サウンドの再生"};
    Gtk::CheckButton videos_{"ビデオの再生"};
    Gtk::CheckButton images_{"画像のダウンロード"};
    Gtk::CheckButton activex_run_{"ActiveXコントロールの実行"};
    Gtk::CheckButton activex_download_{"ActiveXコントロールのダウンロード"};
    Gtk::CheckButton scripts_{"スクリプトの実行"};
    Gtk::CheckButton java_{"Javaの実行"};
    Gtk::CheckButton silent_{"ユーザ認証ダイアログを表示しない"};
    Gtk::CheckButton popups_{"ポップアップのブロック"};
    Gtk::CheckButton script_errors_{"スクリプトのエラーを表示しない"};
    Gtk::CheckButton favorites_order_{"毎回favorite.datと同じ順序に並び替える"};
    Gtk::RadioButton::Group starts_;
    Gtk::RadioButton home_;
    Gtk::RadioButton last_;
};

}  // namespace pelko
