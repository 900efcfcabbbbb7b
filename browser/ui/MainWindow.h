#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/app/TabList.h"
#include "browser/settings/AppSettings.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/bars/BandBox.h"
#include "browser/ui/bars/DrawBarSlot.h"
#include "browser/ui/bars/ExplorerBar.h"
#include "browser/ui/bars/MenuBarModel.h"
#include "browser/ui/bars/NavigationToolbar.h"
#include "browser/ui/bars/StatusBar.h"
#include "browser/ui/bars/TabStripWidget.h"

namespace pelko {

// The main window. From the top: the bands (menu bar, navigation bar, address bar and link
// bar slots, the busy indicator), then the explorer bar on the left (a Gtk::Paned), the tab
// strip over the tabs (pages of a Gtk::Stack), the draw bar on the right (or floating), and the
// status bar.
// It keeps the tabs' two orders (TabList): new tabs go after their opener, and the order of
// activation feeds the "タブ" menu and the saved tabs. Closing the window runs the
// application's closing sequence (the handler given) instead of destroying it at once.
// User-interface thread only.
class MainWindow : public Gtk::ApplicationWindow {
public:
    enum class Bar { Tool, Address, Link, Draw, Status };

    ~MainWindow() override;
    MainWindow(std::function<void()> close_requested, const Glib::RefPtr<Gio::MenuModel>& menu_bar,
               MenuBarModel& menus);

    // Adds a tab (allocated with new; the window owns it from now on) after its opener, or
    // last, and brings it to the front.
    void add_tab(BrowserTab* tab);
    // Takes a tab out; the most recently active of the others comes to the front. The tab is
    // destroyed.
    void remove_tab(BrowserTab* tab);
    // Brings a tab to the front.
    void activate_tab(BrowserTab* tab);

    BrowserTab* active_tab() const;
    BrowserTab* find_tab(TabId id) const;
    // The tabs in the order of the strip, and most recently activated first.
    std::vector<BrowserTab*> tabs() const;
    std::vector<BrowserTab*> tabs_by_activation() const;
    const TabList& tab_list() const { return list_; }

    // Captions, the strip and the "タブ" menu follow a tab's page.
    void update_tab(BrowserTab& tab);
    // The travel menus of the navigation bar follow the active tab.
    void update_travel();

    void set_busy(bool busy);
    bool busy_shown() const { return busy_.property_active(); }
    StatusBar& status_bar() { return status_; }
    TabStripWidget& tab_strip() { return strip_; }
    NavigationToolbar& navigation_bar() { return navi_; }
    ExplorerBar& explorer_bar() { return explorer_; }
    DrawBarSlot& draw_bar() { return draw_bar_; }
    // Slots of the address bar and the link bar: their owners pack their widgets in.
    Gtk::Box& address_bar_slot() { return address_slot_; }
    Gtk::Box& link_bar_slot() { return link_slot_; }

    // The menu bar's item whose text is `text` (with its "&" mnemonic), or null.
    Gtk::MenuItem* menu_bar_item(const std::string& text);

    void set_bar_visible(Bar bar, bool visible);
    bool bar_visible(Bar bar) const;
    // Moves the draw bar into a utility window of its own beside this one, or docks it at
    // the right again. Closing that window docks the bar (`signal_draw_bar_docked`). The bar
    // shows or hides with its window, and that window with this one.
    void set_draw_bar_floating(bool floating);
    bool draw_bar_floating() const { return draw_bar_window_ != nullptr; }
    sigc::signal<void()>& signal_draw_bar_docked() { return draw_bar_docked_; }
    // Shows a panel of the explorer bar, or hides the bar (nullopt).
    void show_explorer(std::optional<ExplorerBar::Panel> panel);
    std::optional<ExplorerBar::Panel> explorer_panel() const;

    // Applies the window group of the settings (size, bars, panels, bands), before showing.
    void apply_settings(const AppSettings& settings);
    // Puts the live state into the settings: bars, panels, explorer width, bands, maximized
    // state and the window rectangle of the normal state.
    void collect_settings(AppSettings& settings) const;

    // Files dropped on the tab area (not dropped tabs of this window): the first one.
    sigc::signal<void(const std::string&)>& signal_file_dropped() { return file_dropped_; }
    // Another tab came to the front.
    sigc::signal<void()>& signal_tab_switched() { return tab_switched_; }
    // The tab strip asks to close a tab, or to show its menu.
    sigc::signal<void(BrowserTab&)>& signal_close_tab() { return close_tab_; }

protected:
    bool on_delete_event(GdkEventAny* event) override;
    bool on_configure_event(GdkEventConfigure* event) override;
    bool on_window_state_event(GdkEventWindowState* event) override;

private:
    // Brings a tab to the front; tells of the switch when it is one or `switched` says so.
    void bring_to_front(BrowserTab* tab, bool switched);
    void refresh_strip();
    void refresh_tab_menu();
    void update_caption();
    void on_drop(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y, const Gtk::SelectionData& data,
                 guint info, guint time);

    std::function<void()> close_requested_;
    MenuBarModel& menus_;
    std::map<TabId, BrowserTab*> by_id_;
    TabList list_;

    Gtk::Box layout_;
    Gtk::MenuBar menu_bar_;
    NavigationToolbar navi_;
    Gtk::Box address_slot_;
    Gtk::Box link_slot_;
    Gtk::Spinner busy_;
    BandBox bands_;
    Gtk::Box middle_;
    Gtk::Paned paned_;
    ExplorerBar explorer_;
    Gtk::Box tab_area_;
    TabStripWidget strip_;
    Gtk::Stack stack_;
    DrawBarSlot draw_bar_;
    // Holds the draw bar while it floats. It never destroys the bar: the bar leaves it first.
    std::unique_ptr<Gtk::Window> draw_bar_window_;
    sigc::connection dock_later_;
    StatusBar status_;
    Gtk::Menu tab_menu_;

    bool maximized_ = false;
    bool minimized_ = false;
    ScreenRect normal_rect_{50, 50, 1000, 800};
    gint64 last_drop_us_ = 0;

    sigc::signal<void(const std::string&)> file_dropped_;
    sigc::signal<void()> tab_switched_;
    sigc::signal<void(BrowserTab&)> close_tab_;
    sigc::signal<void()> draw_bar_docked_;
};

}  // namespace pelko
