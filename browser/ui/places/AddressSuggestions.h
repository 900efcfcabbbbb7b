#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "browser/history/AddressHistory.h"

namespace pelko {

// The suggestion list under an address box, and the box's keys. Every edit of the box's
// text offers the history's addresses that contain it (address_suggestions); Enter hides
// the list and submits, Esc hides it, Up and Down walk it and copy the chosen address
// into the box with the caret at the end, every other key keeps its edit meaning, and a
// click on a suggestion puts it into the box and submits. The entry and the history must
// outlive this object. User-interface thread only.
class AddressSuggestions {
public:
    AddressSuggestions(Gtk::Entry& entry, const AddressHistory& history);
    ~AddressSuggestions();
    AddressSuggestions(const AddressSuggestions&) = delete;
    AddressSuggestions& operator=(const AddressSuggestions&) = delete;

    // Enter in the box (true with Shift held), or a suggestion chosen with the mouse (false).
    sigc::signal<void(bool)>& signal_submit() { return submit_; }

    // Sets the box's text without offering suggestions (the page's address, a list item).
    void set_text_quietly(const Glib::ustring& text);
    void hide();
    bool visible() const { return popup_.get_visible(); }
    // The suggestions on show (UTF-8), top first.
    std::vector<std::string> shown() const;
    // The selected row, or -1.
    int selected() const;

private:
    void on_changed();
    bool on_key_press(GdkEventKey* event);
    void on_row_activated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn* column);
    bool on_focus_out(GdkEventFocus* event);
    void show_below_entry(std::size_t rows);
    void move_selection(int step);

    struct Columns : Gtk::TreeModelColumnRecord {
        Columns() { add(text); }
        Gtk::TreeModelColumn<Glib::ustring> text;
    };

    Gtk::Entry& entry_;
    const AddressHistory& history_;
    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::Window popup_{Gtk::WINDOW_POPUP};
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView view_;
    sigc::signal<void(bool)> submit_;
    std::vector<sigc::connection> connections_;
    bool quiet_ = false;
};

}  // namespace pelko
