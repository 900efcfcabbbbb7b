#pragma once

#include <gtkmm.h>

#include <map>
#include <string>

#include "browser/settings/SettingEntries.h"

namespace pelko {

// The bands at the top of the main window (the menu bar, the navigation bar, the address bar
// and the link bar), in rows, ordered and sized as the saved band layout says
// (arrange_bands); the busy indicator sits at the right end of the first row. A right click on
// the bands offers to show or hide the bars. User-interface thread only.
class BandBox : public Gtk::Box {
public:
    // The band names the layout is saved under.
    static constexpr const char* kMenuBar = "Native:MenuBar";
    static constexpr const char* kNaviBar = "Native:NaviBar";
    static constexpr const char* kAddressBar = "Native:AddressBar";
    static constexpr const char* kLinkBar = "Native:LinkBar";

    // The widgets of the four bands (not owned) and the bar menu's model.
    BandBox(Gtk::Widget& menu_bar, Gtk::Widget& navi_bar, Gtk::Widget& address_bar, Gtk::Widget& link_bar,
            Gtk::Widget& busy, const Glib::RefPtr<Gio::MenuModel>& bar_menu);

    // Places the bands as the saved layout says.
    void apply_layout(const BandLayout& saved);
    // The layout now: every band in order, with its width and row break.
    BandLayout layout() const;

    void set_band_visible(const std::string& name, bool visible);
    bool band_visible(const std::string& name) const;

private:
    bool on_button_press(GdkEventButton* event);

    std::map<std::string, Gtk::Widget*> widgets_;
    BandLayout arranged_;
    Gtk::Widget& busy_;
    Gtk::Menu bar_menu_;
};

}  // namespace pelko
