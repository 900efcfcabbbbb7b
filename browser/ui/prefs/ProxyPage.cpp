/*
 * Builds the "Proxyリスト" page. The add button and Enter in the server box both run `add_entry`,
 * which writes the draft's proxy list and the `TextList` together. `remove` erases the selected
 * row from both at the same position. The login and password are copied into the draft only by
 * `store`, so they change only on OK. Texts are Shift_JIS in the draft and UTF-8 in the widgets.
 */
#include "browser/ui/prefs/ProxyPage.h"

#include "browser/ui/prefs/PageWidgets.h"

namespace pelko {

using namespace page_widgets;

ProxyPage::ProxyPage(SettingsDraft& draft) : SettingsPage(draft) {
    for (const std::string& server : draft.proxy_list) list_.add_row({shown(server)});
    login_.set_text(shown(draft.proxy_login));
    password_.set_text(shown(draft.proxy_password));
    password_.set_visibility(false);
    add_.signal_clicked().connect(sigc::mem_fun(*this, &ProxyPage::add_entry));
    // Pressing Enter in the server box adds the server just as the button does.
    server_.signal_activate().connect(sigc::mem_fun(*this, &ProxyPage::add_entry));
    remove_.signal_clicked().connect(sigc::mem_fun(*this, &ProxyPage::remove));

    // Index 0 makes the server entry take the spare width, not the button.
    pack_start(row({&server_, &add_}, 0), Gtk::PACK_SHRINK);
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    auto& buttons = *Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
    buttons.set_layout(Gtk::BUTTONBOX_END);
    buttons.pack_start(remove_);
    pack_start(buttons, Gtk::PACK_SHRINK);
    auto& grid = *Gtk::make_managed<Gtk::Grid>();
    grid.set_row_spacing(4);
    grid.set_column_spacing(6);
    grid.attach(label("ログイン名:"), 0, 0);
    grid.attach(login_, 1, 0);
    grid.attach(label("パスワード:"), 0, 1);
    grid.attach(password_, 1, 1);
    login_.set_hexpand(true);
    pack_start(grid, Gtk::PACK_SHRINK);
}

void ProxyPage::add_entry() {
    const std::string server = stored(server_.get_text());
    // Empty input is ignored without any message.
    if (server.empty()) return;
    draft_.add_proxy(server);
    list_.add_row({shown(server)});
    server_.set_text("");
}

void ProxyPage::remove() {
    const std::optional<std::size_t> row = list_.selected();
    // A selection with no matching draft entry does nothing, which keeps the two lists aligned.
    if (!row || *row >= draft_.proxy_list.size()) return;
    draft_.proxy_list.erase(draft_.proxy_list.begin() + static_cast<std::ptrdiff_t>(*row));
    list_.remove_row(*row);
}

void ProxyPage::store() {
    // These two fields are read only here, so the draft gets them only when the dialog closes with
    // OK.
    draft_.proxy_login = stored(login_.get_text());
    draft_.proxy_password = stored(password_.get_text());
}

}  // namespace pelko
