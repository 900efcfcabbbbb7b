/*
 * Builds the "通信" page from the draft: server and port, TLS, the private area list, position
 * sharing, user and password, the message check time and the two sharing switches. Removing a
 * private area entry changes the draft at once, and `store` copies the other controls. The two
 * spin buttons remember the value they first showed, so `store` writes a number into the draft
 * only when the user changed it. An out-of-range value read from the settings therefore survives
 * an OK that never touched it. A note about the server chosen on the command line appears only
 * when there is one.
 */
#include "browser/ui/prefs/SharePage.h"

#include <limits>

#include "browser/ui/prefs/PageWidgets.h"

namespace pelko {

using namespace page_widgets;

SharePage::SharePage(SettingsDraft& draft) : SettingsPage(draft) {
    server_.set_text(shown(draft.server_address));
    port_.set_range(0, 65535);
    port_.set_increments(1, 100);
    // The spin button clamps to its range: a draft port of 70000 shows as 65535.
    port_.set_value(draft.server_port);
    for (const std::string& address : draft.private_area) private_.add_row({shown(address)});
    share_position_.set_active(draft.share_position);
    tls_.set_active(draft.share_tls);
    user_.set_text(shown(draft.user_name));
    password_.set_visibility(false);
    password_.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    // The password goes into the entry as it is, without Shift_JIS conversion, and `store` takes
    // it back the same way.
    password_.set_text(draft.share_password);
    // The check time accepts any non-negative 32-bit value.
    check_time_.set_range(0, std::numeric_limits<std::int32_t>::max());
    check_time_.set_increments(1, 10);
    check_time_.set_value(draft.message_check_seconds);
    live_sharing_.set_active(draft.live_sharing);
    share_local_pages_.set_active(draft.share_local_pages);
    // These record the values after clamping. For a draft port of 70000, `shown_port_` is 65535:
    // leaving the box alone keeps 70000, and typing 8080 stores 8080.
    shown_port_ = port_.get_value_as_int();
    shown_check_time_ = check_time_.get_value_as_int();
    remove_.signal_clicked().connect(sigc::mem_fun(*this, &SharePage::remove));

    auto& grid = *Gtk::make_managed<Gtk::Grid>();
    grid.set_row_spacing(4);
    grid.set_column_spacing(6);
    grid.attach(label("サーバアドレス:"), 0, 0);
    grid.attach(server_, 1, 0);
    grid.attach(label("ポート:"), 0, 1);
    grid.attach(port_, 1, 1);
    server_.set_hexpand(true);
    pack_start(grid, Gtk::PACK_SHRINK);
    pack_start(tls_, Gtk::PACK_SHRINK);
    pack_start(note("※Pelkoを再実行したときに有効になります"), Gtk::PACK_SHRINK);
    // The note appears only when the command line chose a server for this run.
    if (!draft.command_line_server.empty())
        pack_start(note("※この実行ではコマンドラインで指定されたサーバ " + shown(draft.command_line_server) +
                        " を使っています"),
                   Gtk::PACK_SHRINK);
    pack_start(private_, Gtk::PACK_EXPAND_WIDGET);
    auto& buttons = *Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
    buttons.set_layout(Gtk::BUTTONBOX_END);
    buttons.pack_start(remove_);
    pack_start(buttons, Gtk::PACK_SHRINK);
    pack_start(note("※追加するにはステータスバーの「情報共有待機中」をクリックしてください"),
               Gtk::PACK_SHRINK);
    pack_start(share_position_, Gtk::PACK_SHRINK);
    pack_start(row({&label("ユーザーID:"), &user_}), Gtk::PACK_SHRINK);
    pack_start(row({&label("パスワード:"), &password_}), Gtk::PACK_SHRINK);
    pack_start(note("※アカウントのあるサーバーで使います。パスワードはデスクトップの鍵束に保存され、設定ファ"
                    "イルには書かれません"),
               Gtk::PACK_SHRINK);
    pack_start(row({&label("インスタントメッセージのチェック時間"), &check_time_, &label("秒ごと")}, 1),
               Gtk::PACK_SHRINK);
    pack_start(live_sharing_, Gtk::PACK_SHRINK);
    pack_start(share_local_pages_, Gtk::PACK_SHRINK);
}

void SharePage::remove() {
    const std::optional<std::size_t> row = private_.selected();
    // A selection with no matching draft entry is ignored, which keeps the list and
    // `draft_.private_area` aligned.
    if (!row || *row >= draft_.private_area.size()) return;
    draft_.private_area.erase(draft_.private_area.begin() + static_cast<std::ptrdiff_t>(*row));
    private_.remove_row(*row);
}

void SharePage::store() {
    draft_.server_address = stored(server_.get_text());
    // A value outside a box's range (a hand-edited file) stays unless the user changed it.
    port_.update();
    if (port_.get_value_as_int() != shown_port_) draft_.server_port = port_.get_value_as_int();
    draft_.share_position = share_position_.get_active();
    draft_.live_sharing = live_sharing_.get_active();
    draft_.share_local_pages = share_local_pages_.get_active();
    draft_.user_name = stored(user_.get_text());
    draft_.share_tls = tls_.get_active();
    // The password is copied raw, matching how the constructor filled the entry.
    draft_.share_password = password_.get_text();
    check_time_.update();
    if (check_time_.get_value_as_int() != shown_check_time_)
        draft_.message_check_seconds = check_time_.get_value_as_int();
}

}  // namespace pelko
