#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

namespace pelko {

// A list of texts with one or more columns, shown in a scrolled tree view; rows are
// picked one at a time. Column titles and widths (0: natural) are given. UI thread only.
class TextList : public Gtk::ScrolledWindow {
public:
    struct Column {
        std::string title;
        int width = 0;
    };
    explicit TextList(std::vector<Column> columns);

    void add_row(const std::vector<std::string>& texts);  // UTF-8, one per column
    // The selected row's position, or nullopt.
    std::optional<std::size_t> selected() const;
    void remove_row(std::size_t position);
    std::size_t rows() const;
    Gtk::TreeView& view() { return view_; }

private:
    Gtk::TreeModelColumnRecord record_;
    std::vector<Gtk::TreeModelColumn<Glib::ustring>> columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::TreeView view_;
};

}  // namespace pelko
