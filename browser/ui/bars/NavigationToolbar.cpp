/*
 * Builds the navigation toolbar from thirteen items: eleven buttons, each bound by action name to
 * an application action so that GTK makes it clickable only while that action is enabled, and two
 * separators. Back and forward are member MenuToolButtons, and set_travel rebuilds their arrow
 * menus from MenuBarModel::travel_menu. The other items are created managed and are owned by the
 * toolbar. The constructor ends with an empty set_travel, so both arrows start without a menu.
 */
#include "browser/ui/bars/NavigationToolbar.h"

#include "browser/ui/bars/MenuBarModel.h"

namespace pelko {

namespace {

Gtk::ToolItem* action_button(const char* icon, const char* label, const char* tooltip, const char* action,
                             bool show_label = false, bool toggle = false) {
    // A toggle button is still returned through the ToolButton pointer; make_managed leaves
    // ownership to the toolbar it is appended to.
    Gtk::ToolButton* button = toggle ? Gtk::make_managed<Gtk::ToggleToolButton>() : Gtk::make_managed<Gtk::ToolButton>();
    button->set_icon_name(icon);
    button->set_label(label);
    button->set_tooltip_text(tooltip);
    // In TOOLBAR_BOTH_HORIZ style, only items marked important show their label beside the icon;
    // the rest show the icon alone.
    button->set_is_important(show_label);
    gtk_actionable_set_action_name(GTK_ACTIONABLE(button->gobj()), action);
    return button;
}

}  // namespace

NavigationToolbar::NavigationToolbar() {
    set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
    set_icon_size(Gtk::ICON_SIZE_LARGE_TOOLBAR);

    back_.set_icon_name("go-previous");
    back_.set_label("戻る");
    // Back is important, so its label 戻る shows; forward shows only its icon.
    back_.set_is_important(true);
    back_.set_tooltip_text("前のページに戻ります");
    gtk_actionable_set_action_name(GTK_ACTIONABLE(back_.gobj()), "app.back");
    forward_.set_icon_name("go-next");
    forward_.set_label("進む");
    forward_.set_tooltip_text("次のページに進みます");
    gtk_actionable_set_action_name(GTK_ACTIONABLE(forward_.gobj()), "app.forward");

    append(back_);
    append(forward_);
    append(*action_button("process-stop", "中止", "ページの読み込みを中止します", "app.stop"));
    append(*action_button("view-refresh", "更新", "現在のページのコンテンツを最新の状態に更新します", "app.refresh"));
    append(*action_button("go-home", "ホーム", "ホームページに戻ります", "app.home"));
    append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
    append(*action_button("starred", "お気に入り", "お気に入り", "app.favorites-panel", true, true));
    append(*action_button("document-open-recent", "履歴", "履歴", "app.history-panel", false, true));
    append(*action_button("accessories-text-editor", "メモ履歴", "メモ履歴", "app.memo-panel", false, true));
    append(*Gtk::make_managed<Gtk::SeparatorToolItem>());
    append(*action_button("go-up", "上のサイトへ", "上のサイトへ", "app.up-one-level"));
    append(*action_button("document-print", "印刷", "印刷", "app.print"));
    append(*action_button("edit-find", "検索", "このページの検索", "app.find"));
    set_travel({}, {});
}

void NavigationToolbar::set_menu(Gtk::MenuToolButton& button, Gtk::Menu& menu, Glib::RefPtr<Gio::Menu>& model,
                                 bool back, const std::vector<std::string>& titles) {
    if (titles.empty()) {
        // Dropping the model makes travel_menu(back) return null.
        model.reset();
        // Without a menu the arrow is disabled: an empty list does not open.
        gtk_menu_tool_button_set_menu(button.gobj(), nullptr);
        return;
    }
    model = MenuBarModel::travel_menu(back, titles);
    // bind_model replaces the menu's items with the new model's items, so the same Gtk::Menu is
    // reused on every change.
    menu.bind_model(model, true);
    // The menu is attached only when it is not already the button's menu: later calls just rebind
    // it, and after an empty list cleared it, the arrow gets it back here.
    if (button.get_menu() != &menu) button.set_menu(menu);
}

void NavigationToolbar::set_travel(const std::vector<std::string>& back, const std::vector<std::string>& forward) {
    set_menu(back_, back_menu_, back_model_, true, back);
    set_menu(forward_, forward_menu_, forward_model_, false, forward);
}

}  // namespace pelko
