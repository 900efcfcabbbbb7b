#pragma once

#include <giomm.h>

#include <string>
#include <vector>

#include "browser/app/TabList.h"
#include "browser/settings/SettingEntries.h"

namespace pelko {

// The menus of the main window as menu models: the menu bar, the tab strip's tab menu and
// the travel menus of the back and forward buttons. Every item runs an application action
// ("app.<name>", docs/actions.md). The dynamic parts are sections rebuilt when what they list
// changes: the open tabs (タブ), the recently closed pages, the proxy list, and the favorites
// (filled by whoever owns them: `favorites_section()`). User-interface thread only.
class MenuBarModel {
public:
    // The menu bar's favorites menu, as MainWindow::menu_bar_item finds it.
    static constexpr const char kFavoritesMenu[] = "お気に入り(&A)";

    MenuBarModel();

    Glib::RefPtr<Gio::Menu> menu_bar() const { return bar_; }
    Glib::RefPtr<Gio::Menu> edit_menu() const { return edit_; }
    Glib::RefPtr<Gio::Menu> tab_menu() const { return tab_menu_; }
    // The favorites below "お気に入りに追加" and "お気に入りの整理": the favorites code fills it.
    Glib::RefPtr<Gio::Menu> favorites_section() const { return favorites_; }

    struct TabItem {
        TabId id;
        std::string title;  // UTF-8
    };
    // The "タブ" menu's list, in the order given (most recently activated first).
    void set_tabs(const std::vector<TabItem>& tabs);
    // Titles are kept in Shift_JIS with references; shown as the characters they stand for.
    void set_closed_pages(const std::vector<ClosedTabEntry>& pages);
    void set_proxies(const std::vector<std::string>& proxies);

    // What the edit commands act on, named by the heading over them in the edit menu: the
    // page (browse mode) or the memos (a drawing mode). The heading is the first item of
    // `edit_menu()`.
    enum class EditTarget { Page, Memos };
    void set_edit_target(EditTarget target);

    Glib::RefPtr<Gio::Menu> tabs_section() const { return tabs_; }
    Glib::RefPtr<Gio::Menu> closed_section() const { return closed_; }

    // A travel menu: the titles given (nearest first), each running go-back-to / go-forward-to
    // with its position.
    static Glib::RefPtr<Gio::Menu> travel_menu(bool back, const std::vector<std::string>& titles);

private:
    Glib::RefPtr<Gio::Menu> bar_ = Gio::Menu::create();
    Glib::RefPtr<Gio::Menu> edit_ = Gio::Menu::create();
    Glib::RefPtr<Gio::Menu> edit_commands_ = Gio::Menu::create();
    EditTarget edit_target_ = EditTarget::Page;
    Glib::RefPtr<Gio::Menu> tab_menu_ = Gio::Menu::create();
    Glib::RefPtr<Gio::Menu> tabs_ = Gio::Menu::create();
    Glib::RefPtr<Gio::Menu> closed_ = Gio::Menu::create();
    Glib::RefPtr<Gio::Menu> proxies_ = Gio::Menu::create();
    Glib::RefPtr<Gio::Menu> favorites_ = Gio::Menu::create();
};

}  // namespace pelko
