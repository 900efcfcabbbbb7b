#pragma once

#include <gtkmm.h>

#include <cstddef>
#include <memory>
#include <string>

#include "browser/history/AddressHistory.h"
#include "browser/ui/places/AddressSuggestions.h"
#include "browser/ui/places/NavigationHost.h"
#include "browser/ui/places/PageIconSource.h"

namespace pelko {

// The address bar: the label "アドレス/検索:" and one editable box that is address and
// search field. Its own list holds the 16 most recent addresses with their page icons,
// refreshed whenever the history changes; typing offers suggestions (AddressSuggestions).
// The main window places it as the band "Native:AddressBar". The history, the search
// template (a settings field, read at each submit), the host and the icon source (may be
// null) must outlive the bar. User-interface thread only.
class AddressBar : public Gtk::Box {
public:
    static constexpr const char kBandName[] = "Native:AddressBar";
    static constexpr const char kLabel[] = "アドレス/検索:";

    AddressBar(AddressHistory& history, const std::string& search_template, NavigationHost& host,
               PageIconSource* icons);
    ~AddressBar() override;

    // Enter in the box: the text (UTF-8) becomes an address or a search and opens in the
    // active tab, or with Shift held (or without a tab) through OpenPath.
    void SubmitAddress(const Glib::ustring& text, bool shift);
    // The active tab's address (Shift_JIS) into the box with its page icon; empty clears it.
    void ShowAddress(const std::string& address);
    // Refills the box's own list from the history.
    void RefreshDropDown();

    // For the main window's key handler, ahead of its accelerators: Ctrl+C, Ctrl+V and
    // Ctrl+X copy, paste and cut in the box while it has the focus. True when handled.
    bool handles_key(const GdkEventKey* event);

    Gtk::Entry& entry() { return *combo_.get_entry(); }
    AddressSuggestions& suggestions() { return suggestions_; }
    // The addresses of the box's own list (UTF-8), newest first.
    std::vector<std::string> drop_down() const;

private:
    void on_list_choice();
    void on_icon_drag_data_get(const Glib::RefPtr<Gdk::DragContext>& context, Gtk::SelectionData& data,
                               guint info, guint time);

    struct Columns : Gtk::TreeModelColumnRecord {
        Columns() {
            add(icon);
            add(text);
        }
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> icon;
        Gtk::TreeModelColumn<Glib::ustring> text;
    };

    AddressHistory& history_;
    const std::string& search_template_;
    NavigationHost& host_;
    PageIconSource* icons_;
    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::Label label_;
    Gtk::ComboBox combo_{true};
    Gtk::CellRendererPixbuf icon_cell_;
    AddressSuggestions suggestions_;
    std::size_t history_listener_ = 0;
    std::size_t generation_ = 0;  // refills so far: late icons of an older list are dropped
    // Icons may come after the bar is gone: their answers check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool quiet_ = false;
};

}  // namespace pelko
