#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>

#include "browser/history/ClosedPages.h"
#include "browser/history/HistoryKeeper.h"
#include "browser/settings/AppSettings.h"
#include "browser/ui/places/AddressBar.h"
#include "browser/ui/places/Favorites.h"
#include "browser/ui/places/FavoritesMenu.h"
#include "browser/ui/places/FavoritesPanel.h"
#include "browser/ui/places/HistoryPanel.h"
#include "browser/ui/places/LinkBar.h"
#include "browser/ui/places/NavigationHost.h"
#include "browser/ui/places/PageIconSource.h"
#include "browser/ui/places/PlaceQuestions.h"

namespace pelko {

// Where the user has been and wants to go: the address history with its file, the
// recently closed pages (kept in the settings), the favorites with their order files, and
// the windows over them - address bar, link bar, favorites and history panels, the
// favorites and closed-pages menus, the "開く..." and "お気に入りの追加" dialogs.
//
// The application makes one at start-up and calls the hooks below; the main window asks it
// for its widgets (made on first use, owned here) and fills its menus through it. Every
// menu command is an application action (add_actions). The settings, file system, host,
// questions and icon source (may be null) must outlive it. User-interface thread only.
class PlacesController {
public:
    // Application actions (without the "app." prefix).
    static constexpr const char kAddFavoriteAction[] = "add-favorite";  // お気に入りに追加
    static constexpr const char kOrganizeFavoritesAction[] = "organize-favorites";  // お気に入りの整理
    static constexpr const char kOpenLocationAction[] = "open-location";            // 開く...
    // "last-closed-page" and "closed-page" (int32): see ClosedPagesMenu.h.

    PlacesController(tarn::FileSystem& fs, const std::string& data_folder,
                     const std::string& favorites_folder, AppSettings& settings, NavigationHost& host,
                     PlaceQuestions& questions, PageIconSource* icons,
                     HistoryKeeper::Clock clock = HistoryKeeper::system_seconds);
    ~PlacesController();

    // Hooks of the application.
    // Start-up: the history file and the favorites order.
    void load();
    void add_actions(Gio::ActionMap& actions);
    // A tab finished loading its page (address Shift_JIS): the history records it.
    void page_completed(const std::string& address);
    // The active tab's address changed, or no tab is left (empty): the address bar shows it.
    void show_address(const std::string& address);
    // A tab closed: its page becomes the most recent closed page.
    void tab_closed(const std::string& title, const std::string& address);
    // Closing the main window: writes the history and the favorites order.
    void save_at_close();
    // Exit: with "clear history at exit" the history and its file are emptied.
    void end_of_run();

    // The commands.
    void add_favorite();
    void organize_favorites();
    void open_location();
    void reopen_last_closed();
    void reopen_closed(std::size_t index);

    // The windows, made on first use.
    AddressBar& address_bar();
    LinkBar& link_bar();
    FavoritesPanel& favorites_panel();
    HistoryPanel& history_panel();
    // Fills the favorites menu after its first `kept` items, and the closed-pages menu.
    void fill_favorites_menu(Gtk::Menu& menu, int kept);
    void fill_closed_pages_menu(Gtk::Menu& menu);

    HistoryKeeper& history() { return history_; }
    ClosedPages& closed_pages() { return closed_; }
    Favorites& favorites() { return favorites_; }

private:
    void update_actions();
    // A widget to hang dialogs on: the address bar when it is in a window.
    Gtk::Widget* anchor();

    AppSettings& settings_;
    NavigationHost& host_;
    PlaceQuestions& questions_;
    PageIconSource* icons_;
    HistoryKeeper history_;
    ClosedPages closed_;
    Favorites favorites_;
    FavoritesMenu favorites_menu_;
    std::unique_ptr<AddressBar> address_bar_;
    std::unique_ptr<LinkBar> link_bar_;
    std::unique_ptr<FavoritesPanel> favorites_panel_;
    std::unique_ptr<HistoryPanel> history_panel_;
    Glib::RefPtr<Gio::SimpleAction> last_closed_;
    Glib::RefPtr<Gio::SimpleAction> closed_page_;
};

}  // namespace pelko
