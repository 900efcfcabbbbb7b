#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/favorites/FolderListing.h"
#include "browser/ui/places/ClickTimer.h"
#include "browser/ui/places/Favorites.h"

namespace pelko {

// The favorites panel of the explorer bar: the favorites folder as a tree in the user's
// order, folders filled when they open. A click on a shortcut opens it in the active tab
// once the double-click time has passed; a double click opens it in a new tab; a click on
// a closed folder opens it. The context menu has 開く, 新しいタブで開く, フォルダの新規作成,
// 名前の変更 (edited in place), 削除 and プロパティ. Entries are dragged to reorder them or
// onto folders to move them; links, pages and shortcut files dropped from outside become
// favorites. The favorites must outlive the panel. User-interface thread only.
class FavoritesPanel : public Gtk::Box {
public:
    explicit FavoritesPanel(Favorites& favorites);
    ~FavoritesPanel() override;

    // Rebuilds the tree (folders that were open stay open).
    void refill();

    // The folder new favorites go to: the selected folder, the folder of the selected
    // shortcut, or the favorites folder.
    std::string selected_folder() const;

    // What the tree shows: one line per row, indented by two blanks per level, folders
    // ending in "/" (UTF-8). Closed folders show nothing below them.
    std::vector<std::string> shown() const;
    Gtk::TreeView& tree() { return tree_; }
    // The entry of the row showing `path`, when it is on show.
    std::optional<Gtk::TreeModel::Path> row_of(const std::string& path) const;

    // Context menu commands on the entry at `row` (a folder for the new folder).
    void open_row(const Gtk::TreeModel::Path& row);
    void open_row_in_new_tab(const Gtk::TreeModel::Path& row);
    void new_folder_at(const std::optional<Gtk::TreeModel::Path>& row);
    // Starts editing the row's name in place; the edit renames the file.
    void start_rename(const Gtk::TreeModel::Path& row);
    void delete_row(const Gtk::TreeModel::Path& row);
    void show_row_properties(const Gtk::TreeModel::Path& row);

    // A drop: `source` (a favorite's path) or `links`, onto `row` at `position` (null row:
    // the empty area below the entries).
    void drop_entry(const std::string& source, const std::optional<Gtk::TreeModel::Path>& row,
                    Gtk::TreeViewDropPosition position);
    void drop_links(const std::vector<DroppedLink>& links, const std::optional<Gtk::TreeModel::Path>& row,
                    Gtk::TreeViewDropPosition position);

private:
    struct Columns : Gtk::TreeModelColumnRecord {
        Columns() {
            add(icon);
            add(name);
            add(path);
            add(is_folder);
        }
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> icon;
        Gtk::TreeModelColumn<Glib::ustring> name;
        Gtk::TreeModelColumn<std::string> path;  // empty for the placeholder of an unfilled folder
        Gtk::TreeModelColumn<bool> is_folder;
    };

    void add_rows(const Gtk::TreeNodeChildren* parent, const std::string& folder);
    void fill_folder(const Gtk::TreeModel::iterator& row);
    bool on_test_expand(const Gtk::TreeModel::iterator& row, const Gtk::TreeModel::Path& path);
    bool on_button_press(GdkEventButton* event);
    void on_name_edited(const Glib::ustring& row, const Glib::ustring& text);
    void on_tree_drag_data_get(const Glib::RefPtr<Gdk::DragContext>& context, Gtk::SelectionData& data,
                               guint info, guint time);
    void on_tree_drag_data_received(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                                    const Gtk::SelectionData& data, guint info, guint time);
    std::optional<FolderEntry> entry_at(const Gtk::TreeModel::Path& row) const;
    bool expanded(const Gtk::TreeModel::Path& row) const;
    // The folder a drop onto `row` at `position` lands in.
    std::string drop_folder(const std::optional<Gtk::TreeModel::Path>& row,
                            Gtk::TreeViewDropPosition position) const;
    void collect_open_folders(const Gtk::TreeNodeChildren& rows, std::vector<std::string>& open) const;

    Favorites& favorites_;
    Columns columns_;
    Glib::RefPtr<Gtk::TreeStore> store_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView tree_;
    Gtk::TreeViewColumn column_;
    Gtk::CellRendererPixbuf icon_cell_;
    Gtk::CellRendererText name_cell_;
    Gtk::Menu menu_;
    std::vector<Gtk::MenuItem*> row_items_;  // the menu's commands that need a row
    std::optional<Gtk::TreeModel::Path> menu_row_;
    ClickTimer click_timer_;
    sigc::connection changed_;
    bool refilling_ = false;
};

}  // namespace pelko
