/*
 * Builds the Gio menu models of the main window: the menu bar with its eight submenus, the tab
 * strip's tab menu, and travel menus on request. Small helpers create items whose detailed action
 * strings carry their targets, such as "app.text-size(3)" or "app.mode::browse", and group them
 * into sections and submenus. The listed parts (tabs, closed pages, proxies, favorites) are member
 * menus put in as sections once, in the constructor. The setters later empty and refill those same
 * menus, so every menu holding them shows the new entries. The edit menu's headed section is
 * swapped whenever the edit target changes.
 */
#include "browser/ui/bars/MenuBarModel.h"

#include "browser/app/MenuText.h"
#include "foundation/util/DisplayText.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

using Menu = Glib::RefPtr<Gio::Menu>;

// One item: a program text with its mnemonic ("&X"), the action with its target, and an
// icon of the icon theme when given.
Glib::RefPtr<Gio::MenuItem> item(const char* text, const Glib::ustring& detailed_action, const char* icon = nullptr) {
    // The label goes through mnemonic_label and the action string is handed to GIO whole, so a
    // target written into it, such as "(15)" or "::browse", becomes the item's target.
    auto entry = Gio::MenuItem::create(mnemonic_label(text), detailed_action);
    // Without an icon name the item gets no icon attribute at all.
    if (icon != nullptr) entry->set_icon(Gio::ThemedIcon::create(icon));
    return entry;
}

void add(const Menu& menu, const char* text, const Glib::ustring& action, const char* icon = nullptr) {
    menu->append_item(item(text, action, icon));
}

// An entry whose key is handled by what has the focus, not by an accelerator: the menu
// only shows it.
void add_with_key(const Menu& menu, const char* text, const Glib::ustring& action, const char* icon,
                  const char* key) {
    auto entry = item(text, action, icon);
    // GTK menus read the "accel" attribute only to show a key beside the label; the text uses
    // GTK's accelerator syntax, such as "<Control>z" or "Delete".
    entry->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(key));
    menu->append_item(entry);
}

// One item of a list a page or a setting fills (tabs, closed pages, proxies, travel), running
// `action` with `target`. A text can be empty (a tab before its page commits): glibmm hands an
// empty label on as none, and GTK refuses a menu item without a label, so the label is set
// as a string of its own.
void add_listed(const Menu& menu, const std::string& text, const char* action,
                const Glib::VariantBase& target) {
    auto entry = Gio::MenuItem::create("", "");
    entry->set_attribute_value(G_MENU_ATTRIBUTE_LABEL,
                               Glib::Variant<Glib::ustring>::create(literal_label(text)));
    // The target keeps its own variant type (guint64 for tabs, gint32 for positions, a string for
    // proxies), and it has to match the parameter type of the action it runs.
    entry->set_action_and_target(action, target);
    menu->append_item(entry);
}

// Returns an empty section already appended to `menu`; items added to it afterwards still show,
// because the section is linked into the menu rather than copied.
Menu section(const Menu& menu) {
    Menu part = Gio::Menu::create();
    menu->append_section(part);
    return part;
}

// Like section, but the new menu appears as a submenu under a mnemonic label.
Menu submenu(const Menu& menu, const char* text) {
    Menu sub = Gio::Menu::create();
    menu->append_submenu(mnemonic_label(text), sub);
    return sub;
}

// Each target is the interval in seconds, with 0 meaning no automatic reload, e.g. "(300)" for
// five minutes. The same items are used in the view menu and in the tab menu.
void add_reload_items(const Menu& menu) {
    add(menu, "自動更新しない", "app.reload-interval(0)");
    add(menu, "15秒", "app.reload-interval(15)");
    add(menu, "30秒", "app.reload-interval(30)");
    add(menu, "1分", "app.reload-interval(60)");
    add(menu, "5分", "app.reload-interval(300)");
}

// `closed` is the member menu that set_closed_pages refills; it is appended as a section after
// "最後に閉じたページ" inside the submenu, so that fixed item always comes first.
Menu file_menu(const Menu& closed) {
    Menu menu = Gio::Menu::create();
    Menu open = section(menu);
    add(open, "新規作成(&N)", "app.new-window", "tab-new");
    add(open, "開く(&O)...", "app.open", "document-open");
    add(open, "メモを開く", "app.open-memo");
    Menu save = section(menu);
    add(save, "名前を付けて保存(&A)...", "app.save-as", "document-save-as");
    add(save, "ページを画像にして保存", "app.save-page-image", "image-x-generic");
    add(save, "メールに添付できる形で保存", "app.save-memo-file");
    add(save, "メモを添付したメールの作成", "app.mail-with-memo", "mail-send");
    add(save, "ページのバックアップ", "app.page-backup");
    Menu print = section(menu);
    add(print, "ページ設定(&U)...", "app.page-setup", "document-page-setup");
    add(print, "印刷プレビュー(&V)", "app.print-preview", "document-print-preview");
    add(print, "印刷(&P)...", "app.print", "document-print");
    add(print, "メモごと印刷", "app.print-with-memo");
    add(print, "メモごと印刷プレビュー", "app.print-preview-with-memo");
    add(print, "選択領域の印刷", "app.print-selection");
    Menu close = section(menu);
    Menu recent = submenu(close, "最近閉じたページ");
    add(recent, "最後に閉じたページ", "app.reopen-last-closed", "edit-undo");
    recent->append_section(closed);
    add(close, "閉じる(&C)", "app.close-tab", "window-close");
    add(close, "終了(&X)", "app.quit", "application-exit");
    return menu;
}

const char* edit_heading(MenuBarModel::EditTarget target) {
    return target == MenuBarModel::EditTarget::Memos ? "メモの編集" : "ページの編集";
}

// The edit commands under a heading that names what they act on; then finding.
void fill_edit_menu(const Menu& menu, const Menu& commands) {
    add_with_key(commands, "元に戻す(&U)", "app.undo", "edit-undo", "<Control>z");
    add_with_key(commands, "切り取り(&T)", "app.cut", "edit-cut", "<Control>x");
    add_with_key(commands, "コピー(&C)", "app.copy", "edit-copy", "<Control>c");
    add_with_key(commands, "貼り付け(&P)", "app.paste", "edit-paste", "<Control>v");
    add_with_key(commands, "削除(&D)", "app.delete", "edit-delete", "Delete");
    add_with_key(commands, "すべて選択(&A)", "app.select-all", "edit-select-all", "<Control>a");
    // The commands go in as a headed section at index 0 of `menu`; set_edit_target removes and
    // reinserts the item at that index, so nothing may be put before it.
    menu->append_section(edit_heading(MenuBarModel::EditTarget::Page), commands);
    Menu find = section(menu);
    add(find, "このページの検索(&F)...", "app.find", "edit-find");
    add(find, "選択部のURLをクリップボードにコピー", "app.copy-link-addresses");
}

Menu view_menu() {
    Menu menu = Gio::Menu::create();
    Menu bars = section(menu);
    add(bars, "ツールバー(&T)", "app.show-tool-bar");
    add(bars, "アドレスバー(&A)", "app.show-address-bar");
    add(bars, "リンクバー(&L)", "app.show-link-bar");
    add(bars, "描画バー", "app.show-draw-bar");
    add(bars, "ステータスバー(&B)", "app.show-status-bar");
    Menu explorer = submenu(bars, "エクスプローラバー(&E)");
    add(explorer, "お気に入り", "app.favorites-panel", "starred");
    add(explorer, "履歴", "app.history-panel", "document-open-recent");
    add(explorer, "メモ履歴", "app.memo-panel", "accessories-text-editor");
    Menu moves = section(menu);
    Menu go = submenu(moves, "移動(&O)");
    add(go, "前に戻る", "app.back", "go-previous");
    add(go, "次に進む", "app.forward", "go-next");
    add(go, "上のサイトへ", "app.up-one-level", "go-up");
    add(go, "ホーム", "app.home", "go-home");
    add(moves, "中止(&P)", "app.stop", "process-stop");
    add(moves, "最新の情報に更新(&R)", "app.refresh", "view-refresh");
    Menu page = section(menu);
    Menu sizes = submenu(page, "文字のサイズ(&X)");
    // Sizes run from 4 (最大) down to 0 (最小), listed largest first.
    add(sizes, "最大", "app.text-size(4)");
    add(sizes, "大", "app.text-size(3)");
    add(sizes, "中", "app.text-size(2)");
    add(sizes, "小", "app.text-size(1)");
    add(sizes, "最小", "app.text-size(0)");
    add_reload_items(submenu(page, "自動更新"));
    add(page, "ナビゲーションロック", "app.navigation-lock", "changes-prevent");
    add(section(menu), "ソース(&C)", "app.view-source", "text-x-generic");
    return menu;
}

Menu favorites_menu(const Menu& favorites) {
    Menu menu = Gio::Menu::create();
    Menu fixed = section(menu);
    add(fixed, "お気に入りに追加(&A)...", "app.add-favorite", "bookmark-new");
    add(fixed, "お気に入りの整理(&O)...", "app.organize-favorites");
    // The fixed items stay above the favorites section, which nothing in this file fills.
    menu->append_section(favorites);
    return menu;
}

Menu operation_menu() {
    Menu menu = Gio::Menu::create();
    Menu modes = section(menu);
    // All eight modes share the one action "app.mode" and differ only in a string target such as
    // "browse" or "erase".
    add(modes, "閲覧モード\t(&N)", "app.mode::browse");
    add(modes, "選択モード\t(&V)", "app.mode::select");
    add(modes, "フリーハンド\t(&F)", "app.mode::freehand");
    add(modes, "消しゴム\t(&D)", "app.mode::erase");
    add(modes, "テキスト\t(&T)", "app.mode::text");
    add(modes, "図形\t(&P)", "app.mode::primitive");
    add(modes, "スタンプ\t(&S)", "app.mode::stamp");
    add(modes, "特殊効果\t(&E)", "app.mode::effect");
    add(section(menu), "クリア", "app.clear-memos", "edit-clear-all");
    return menu;
}

Menu tab_window_menu(const Menu& tabs) {
    Menu menu = Gio::Menu::create();
    Menu fixed = section(menu);
    add(fixed, "全て閉じる", "app.close-all");
    add(fixed, "右を全て閉じる", "app.close-right");
    add(fixed, "左を全て閉じる", "app.close-left");
    add(fixed, "このタブ以外を閉じる", "app.close-others");
    menu->append_section(tabs);
    return menu;
}

Menu tools_menu(const Menu& proxies) {
    Menu menu = Gio::Menu::create();
    add(section(menu), "インスタントメッセージの送信(&I)", "app.send-instant-message", "mail-message-new");
    Menu network = section(menu);
    Menu proxy = submenu(network, "Proxy");
    Menu fixed = section(proxy);
    // The fixed choices pass the strings "direct" and "system" to "app.proxy"; set_proxies gives
    // the listed proxies string targets too ("0", "1", ...), so one action with one parameter type
    // serves every entry.
    add(fixed, "直接接続", "app.proxy::direct");
    add(fixed, "インターネットオプションで接続", "app.proxy::system");
    proxy->append_section(proxies);
    add(network, "オフライン作業", "app.work-offline");
    Menu own = section(menu);
    add(own, "個人情報の消去", "app.clear-private-data");
    add(own, "Pelkoの設定", "app.settings", "preferences-system");
    return menu;
}

Menu help_menu() {
    Menu menu = Gio::Menu::create();
    add(menu, "オンラインヘルプ(&H)", "app.online-help", "help-browser");
    add(menu, "バージョン情報(&A)...", "app.about", "help-about");
    return menu;
}

}  // namespace

MenuBarModel::MenuBarModel() {
    // The submenus are appended in menu-bar order; the favorites title comes from kFavoritesMenu,
    // so a lookup by that same label finds it.
    bar_->append_submenu(mnemonic_label("ファイル(&F)"), file_menu(closed_));
    // The edit menu is filled before it is appended; edit_commands_ stays a member so that
    // set_edit_target can put the same commands back under another heading.
    fill_edit_menu(edit_, edit_commands_);
    bar_->append_submenu(mnemonic_label("編集(&E)"), edit_);
    bar_->append_submenu(mnemonic_label("表示(&V)"), view_menu());
    bar_->append_submenu(mnemonic_label(kFavoritesMenu), favorites_menu(favorites_));
    bar_->append_submenu(mnemonic_label("操作(&O)"), operation_menu());
    bar_->append_submenu(mnemonic_label("タブ(&W)"), tab_window_menu(tabs_));
    bar_->append_submenu(mnemonic_label("ツール(&T)"), tools_menu(proxies_));
    bar_->append_submenu(mnemonic_label("ヘルプ(&H)"), help_menu());

    // The tab menu reuses menu-bar actions, so each item here is enabled or disabled together with
    // its counterpart in the menu bar.
    Menu close = section(tab_menu_);
    add(close, "閉じる", "app.close-tab", "window-close");
    add(close, "右を全て閉じる", "app.close-right");
    add(close, "左を全て閉じる", "app.close-left");
    add(close, "このタブ以外を閉じる", "app.close-others");
    Menu go = section(tab_menu_);
    add(go, "前に戻る", "app.back", "go-previous");
    add(go, "次に進む", "app.forward", "go-next");
    Menu page = section(tab_menu_);
    add(page, "お気に入りに追加", "app.add-favorite", "bookmark-new");
    add(page, "ページのバックアップ", "app.page-backup");
    add(page, "選択範囲の印刷", "app.print-selection");
    Menu load = section(tab_menu_);
    add(load, "更新", "app.refresh", "view-refresh");
    add_reload_items(submenu(load, "自動更新"));
    add(load, "ナビゲーションロック", "app.navigation-lock", "changes-prevent");
}

void MenuBarModel::set_edit_target(EditTarget target) {
    // Returning early keeps an unchanged target from rebuilding the section.
    if (target == edit_target_) return;
    edit_target_ = target;
    // A menu shows a section's heading as it was when the section appeared: the section is
    // put in again under the new heading.
    edit_->remove(0);
    // Index 0 is where fill_edit_menu put the headed section; the find section after it is left as
    // it is.
    edit_->insert_section(0, edit_heading(target), edit_commands_);
}

void MenuBarModel::set_tabs(const std::vector<TabItem>& tabs) {
    // The list is emptied first, so each call shows exactly the tabs passed, in their order; an
    // empty vector leaves the section empty.
    tabs_->remove_all();
    for (const TabItem& tab : tabs)
        add_listed(tabs_, tab.title, "app.select-tab", Glib::Variant<guint64>::create(tab.id));
}

void MenuBarModel::set_closed_pages(const std::vector<ClosedTabEntry>& pages) {
    closed_->remove_all();
    // The target is the entry's position in `pages` (0 for the first), so the handler of
    // reopen-closed must read it against the same list order.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // display_text turns the stored title into menu text; a page whose title comes out empty
        // is listed by its address instead, converted with to_utf8.
        std::string title = tarn::display_text(pages[i].title);
        if (title.empty()) title = tarn::to_utf8(pages[i].url);
        add_listed(closed_, title, "app.reopen-closed",
                   Glib::Variant<gint32>::create(static_cast<gint32>(i)));
    }
}

void MenuBarModel::set_proxies(const std::vector<std::string>& proxies) {
    proxies_->remove_all();
    // The targets are index strings: for example, the third proxy runs "app.proxy" with "2".
    for (std::size_t i = 0; i < proxies.size(); ++i)
        add_listed(proxies_, tarn::to_utf8(proxies[i]), "app.proxy",
                   Glib::Variant<Glib::ustring>::create(std::to_string(i)));
}

// The function is static and builds a new menu on each call. Position 0 is the nearest entry, for
// back as well as for forward.
Glib::RefPtr<Gio::Menu> MenuBarModel::travel_menu(bool back, const std::vector<std::string>& titles) {
    Menu menu = Gio::Menu::create();
    for (std::size_t i = 0; i < titles.size(); ++i)
        add_listed(menu, titles[i], back ? "app.go-back-to" : "app.go-forward-to",
                   Glib::Variant<gint32>::create(static_cast<gint32>(i)));
    return menu;
}

}  // namespace pelko
