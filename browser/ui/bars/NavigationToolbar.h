#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

namespace pelko {

// The navigation bar: 13 items (two of them separators) running application actions, with
// icons of the icon theme. Back and forward carry drop-down travel menus of the active tab's
// history (at most 10 entries each way, nearest first), rebuilt whenever it changes; an arrow
// with nothing to list is disabled. User-interface thread only.
class NavigationToolbar : public Gtk::Toolbar {
public:
    static constexpr int kItems = 13;

    NavigationToolbar();

    // The titles of the active tab's back and forward entries, nearest first.
    void set_travel(const std::vector<std::string>& back, const std::vector<std::string>& forward);
    // The travel menu shown by an arrow (null when it has no entries).
    Glib::RefPtr<Gio::Menu> travel_menu(bool back) const { return back ? back_model_ : forward_model_; }

private:
    void set_menu(Gtk::MenuToolButton& button, Gtk::Menu& menu, Glib::RefPtr<Gio::Menu>& model,
                  bool back, const std::vector<std::string>& titles);

    Gtk::MenuToolButton back_;
    Gtk::MenuToolButton forward_;
    Gtk::Menu back_menu_;
    Gtk::Menu forward_menu_;
    Glib::RefPtr<Gio::Menu> back_model_;
    Glib::RefPtr<Gio::Menu> forward_model_;
};

}  // namespace pelko
