/*
 * Builds the modal login prompt from the server's host and realm: a wrapped message above labelled
 * user-name and password entries, with キャンセル and OK buttons. The caller runs the dialog and reads
 * user() and password() after OK.
 */
#include "browser/ui/dialogs/LoginDialog.h"

namespace pelko {

LoginDialog::LoginDialog(Gtk::Window* parent, const std::string& host, const std::string& realm, bool retry)
    : Gtk::Dialog("ユーザー認証", true) {
    if (parent != nullptr) set_transient_for(*parent);
    set_resizable(false);
    std::string text = host + " がユーザー名とパスワードを要求しています。";
    // The realm line appears only when the server sent one, and the retry line tells the user why
    // the prompt came back.
    if (!realm.empty()) text += "\nサイトからのメッセージ: " + realm;
    if (retry) text += "\nユーザー名またはパスワードが正しくありません。";
    message_.set_text(text);
    message_.set_line_wrap(true);
    message_.set_max_width_chars(50);
    message_.set_xalign(0.0f);
    password_.set_visibility(false);
    // Enter in either entry triggers the default response set below, so pressing Enter after the
    // password answers OK.
    user_.set_activates_default(true);
    password_.set_activates_default(true);
    grid_.set_row_spacing(6);
    grid_.set_column_spacing(8);
    grid_.set_border_width(10);
    grid_.attach(message_, 0, 0, 2, 1);
    auto* user_label = Gtk::make_managed<Gtk::Label>("ユーザー名:");
    auto* password_label = Gtk::make_managed<Gtk::Label>("パスワード:");
    user_label->set_xalign(1.0f);
    password_label->set_xalign(1.0f);
    grid_.attach(*user_label, 0, 1, 1, 1);
    grid_.attach(user_, 1, 1, 1, 1);
    grid_.attach(*password_label, 0, 2, 1, 1);
    grid_.attach(password_, 1, 2, 1, 1);
    get_content_area()->pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    add_button("OK", Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
}

}  // namespace pelko
