#pragma once

#include <gtkmm.h>

#include <set>
#include <string>

#include "browser/history/AddressHistory.h"
#include "browser/history/CalendarDate.h"
#include "browser/ui/places/ClickTimer.h"
#include "browser/ui/places/NavigationHost.h"
#include "browser/ui/places/PlaceQuestions.h"

namespace pelko {

// The history panel of the explorer bar: the label "履歴", a tree with one node per day of
// visits (in calendar order) holding that day's addresses, and the button "履歴のクリア".
// A click on an address opens it in the active tab once the double-click time has passed
// ("移動"); a double click opens it in a new tab ("開く"). The context menu has "移動",
// "開く" and "削除" (a day node removes the whole day). The tree follows the history while
// shown, and catches up when shown again. The history, host and questions must outlive
// the panel. User-interface thread only.
class HistoryPanel : public Gtk::Box {
public:
    static constexpr const char kClearQuestion[] = "履歴をクリアします。よろしいですか？";

    HistoryPanel(AddressHistory& history, NavigationHost& host, PlaceQuestions& questions,
                 DateOfTime date_of = local_date);
    ~HistoryPanel() override;

    // Rebuilds the tree from the history (days that were open stay open).
    void refill();
    // "履歴のクリア": asks, then empties the history.
    void clear_history();

    // What the tree shows: each day's label and its addresses (UTF-8).
    std::vector<std::pair<std::string, std::vector<std::string>>> shown() const;
    Gtk::TreeView& tree() { return tree_; }

    // The commands of the context menu on a row of the tree.
    void go_to(const Gtk::TreeModel::Path& path);   // "移動"
    void open(const Gtk::TreeModel::Path& path);    // "開く"
    void remove(const Gtk::TreeModel::Path& path);  // "削除"

private:
    bool on_button_press(GdkEventButton* event);
    void show_menu(const Gtk::TreeModel::Path& path, GdkEventButton* event);
    std::string address_at(const Gtk::TreeModel::Path& path) const;
    void go_to_address(const std::string& address);

    struct Columns : Gtk::TreeModelColumnRecord {
        Columns() {
            add(icon);
            add(text);
            add(is_day);
            add(day);
        }
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> icon;
        Gtk::TreeModelColumn<Glib::ustring> text;  // day label or address
        Gtk::TreeModelColumn<bool> is_day;
        Gtk::TreeModelColumn<int> day;  // year * 10000 + month * 100 + day
    };

    AddressHistory& history_;
    NavigationHost& host_;
    PlaceQuestions& questions_;
    DateOfTime date_of_;
    Columns columns_;
    Glib::RefPtr<Gtk::TreeStore> store_;
    Gtk::Label label_{"履歴"};
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView tree_;
    Gtk::Button clear_{"履歴のクリア"};
    Gtk::Menu menu_;
    Gtk::TreeModel::Path menu_path_;
    ClickTimer click_timer_;
    std::size_t history_listener_ = 0;
    bool stale_ = true;
};

}  // namespace pelko
