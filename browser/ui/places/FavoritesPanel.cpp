/*
 * Shows the favorites folder as a tree that is filled lazily: each folder row holds a placeholder
 * child with an empty path until it expands, and only then are its entries listed. Every change
 * signal from the favorites rebuilds the store and re-expands the folders that were open. The
 * context menu, clicks, in-place renaming and drags all end in calls on `Favorites`. A drag inside
 * the panel carries the entry's path, and it moves the entry to another folder or reorders it;
 * links from elsewhere become new shortcuts. Rows are found by their path string, and `entry_at`
 * uses the empty path to tell placeholders from entries.
 */
#include "browser/ui/places/FavoritesPanel.h"

#include <algorithm>

#include "browser/favorites/InternetShortcut.h"
#include "browser/ui/places/LinkDrag.h"
#include "browser/ui/places/PageIconSource.h"

namespace pelko {

namespace {

// Everything before the last '/'; without a slash, the whole string comes back.
std::string parent_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

FavoritesPanel::FavoritesPanel(Favorites& favorites)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), favorites_(favorites), store_(Gtk::TreeStore::create(columns_)) {
    tree_.set_model(store_);
    tree_.set_headers_visible(false);
    column_.pack_start(icon_cell_, false);
    column_.add_attribute(icon_cell_, "pixbuf", columns_.icon);
    column_.pack_start(name_cell_, true);
    column_.add_attribute(name_cell_, "text", columns_.name);
    tree_.append_column(column_);
    name_cell_.signal_edited().connect(sigc::mem_fun(*this, &FavoritesPanel::on_name_edited));
    // Editing is switched on only for a rename and off again when it ends, so ordinary clicks
    // never open an editor.
    name_cell_.signal_editing_canceled().connect([this] { name_cell_.property_editable() = false; });
    // Connected before the default handler, so a folder's entries are listed before the tree
    // expands it.
    tree_.signal_test_expand_row().connect(sigc::mem_fun(*this, &FavoritesPanel::on_test_expand), false);
    // Runs before the tree's own handling, so a right click can select its row and a double click
    // on a shortcut can be consumed.
    tree_.signal_button_press_event().connect(sigc::mem_fun(*this, &FavoritesPanel::on_button_press), false);

    // Our drags offer the entry itself (to move it) and its address (for other programs).
    std::vector<Gtk::TargetEntry> sources = link_drag_targets();
    // The path target comes first and is limited to this application; other programs see only the
    // address targets.
    sources.insert(sources.begin(),
                   Gtk::TargetEntry(kFavoritePathTarget, Gtk::TARGET_SAME_APP, kDragFavoritePath));
    tree_.enable_model_drag_source(sources, Gdk::BUTTON1_MASK, Gdk::ACTION_COPY | Gdk::ACTION_LINK);
    tree_.drag_dest_set(link_drop_targets(), Gtk::DEST_DEFAULT_ALL,
                        Gdk::ACTION_COPY | Gdk::ACTION_MOVE | Gdk::ACTION_LINK);
    tree_.signal_drag_data_get().connect(sigc::mem_fun(*this, &FavoritesPanel::on_tree_drag_data_get));
    tree_.signal_drag_data_received().connect(
        sigc::mem_fun(*this, &FavoritesPanel::on_tree_drag_data_received));

    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.add(tree_);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

    // The entry with a null command creates a folder and also works on empty space; the entries
    // marked `needs_row` are greyed unless the click hit a real entry.
    const struct {
        const char* label;
        bool needs_row;
        void (FavoritesPanel::*command)(const Gtk::TreeModel::Path&);
    } items[] = {
        {"開く(_O)", true, &FavoritesPanel::open_row},
        {"新しいタブで開く(_N)", true, &FavoritesPanel::open_row_in_new_tab},
        {"フォルダの新規作成(_W)", false, nullptr},
        {"名前の変更(_M)", true, &FavoritesPanel::start_rename},
        {"削除(_D)", true, &FavoritesPanel::delete_row},
        {"プロパティ(_R)", true, &FavoritesPanel::show_row_properties},
    };
    for (const auto& item : items) {
        auto* menu_item = Gtk::make_managed<Gtk::MenuItem>(item.label, true);
        const auto command = item.command;
        // Reads `menu_row_` when the item is chosen; it was set by the right click that opened the
        // menu.
        menu_item->signal_activate().connect([this, command] {
            if (command == nullptr) {
                new_folder_at(menu_row_);
            } else if (menu_row_) {
                (this->*command)(*menu_row_);
            }
        });
        if (item.needs_row) row_items_.push_back(menu_item);
        menu_.append(*menu_item);
    }
    menu_.show_all();
    menu_.attach_to_widget(tree_);

    // Kept so the destructor can disconnect it, because the panel may go before the favorites.
    changed_ = favorites_.signal_changed().connect(sigc::mem_fun(*this, &FavoritesPanel::refill));
    refill();
    show_all_children();
}

FavoritesPanel::~FavoritesPanel() { changed_.disconnect(); }

void FavoritesPanel::refill() {
    // Collected before the clear, while the old rows still say which folders were open.
    std::vector<std::string> open;
    collect_open_folders(store_->children(), open);
    refilling_ = true;
    store_->clear();
    add_rows(nullptr, favorites_.folder());
    // Parents come before their children in the list, so each opens inside an open parent.
    for (const std::string& folder : open)
        if (std::optional<Gtk::TreeModel::Path> row = row_of(folder)) tree_.expand_row(*row, false);
    refilling_ = false;
}

void FavoritesPanel::collect_open_folders(const Gtk::TreeNodeChildren& rows,
                                          std::vector<std::string>& open) const {
    for (const Gtk::TreeModel::Row& row : rows) {
        // Depth-first, and only into expanded folders, so every parent is listed before its
        // children.
        if (!row[columns_.is_folder] || !expanded(store_->get_path(row))) continue;
        open.push_back(std::string(row[columns_.path]));
        collect_open_folders(row.children(), open);
    }
}

void FavoritesPanel::add_rows(const Gtk::TreeNodeChildren* parent, const std::string& folder) {
    for (const FolderEntry& entry : favorites_.list(folder)) {
        Gtk::TreeModel::Row row = parent != nullptr ? *store_->append(*parent) : *store_->append();
        row[columns_.icon] = entry.is_folder ? generic_folder_icon() : generic_page_icon();
        row[columns_.name] = entry.name;
        row[columns_.path] = entry.path;
        row[columns_.is_folder] = entry.is_folder;
        // A placeholder child gives an unfilled folder its expander.
        if (entry.is_folder) (*store_->append(row.children()))[columns_.path] = std::string();
    }
}

void FavoritesPanel::fill_folder(const Gtk::TreeModel::iterator& row) {
    while (!row->children().empty()) store_->erase(row->children().begin());
    add_rows(&row->children(), (*row)[columns_.path]);
}

bool FavoritesPanel::on_test_expand(const Gtk::TreeModel::iterator& row, const Gtk::TreeModel::Path&) {
    fill_folder(row);
    // False lets the expansion go ahead.
    return false;
}

// Finds the first row, depth-first, whose path matches; only rows of folders already filled can be
// found. Returning true stops the walk.
std::optional<Gtk::TreeModel::Path> FavoritesPanel::row_of(const std::string& path) const {
    std::optional<Gtk::TreeModel::Path> found;
    store_->foreach_iter([&](const Gtk::TreeModel::iterator& row) {
        if (std::string((*row)[columns_.path]) != path) return false;
        found = store_->get_path(row);
        return true;
    });
    return found;
}

// Lists the visible rows as text, indented two spaces per level, with "/" after folders; a
// shortcut "News" inside an open top folder "Sites" gives "Sites/" and then "  News".
std::vector<std::string> FavoritesPanel::shown() const {
    std::vector<std::string> lines;
    store_->foreach_path([&](const Gtk::TreeModel::Path& path) {
        Gtk::TreeModel::iterator row = store_->get_iter(path);
        if (std::string((*row)[columns_.path]).empty()) return false;
        Gtk::TreeModel::Path parent = path;
        // `up` turns the copy into the parent's path; rows under a collapsed parent are skipped.
        if (parent.size() > 1 && parent.up() && !expanded(parent)) return false;
        lines.push_back(std::string(2 * (path.size() - 1), ' ') + Glib::ustring((*row)[columns_.name]).raw() +
                        ((*row)[columns_.is_folder] ? "/" : ""));
        return false;
    });
    return lines;
}

bool FavoritesPanel::expanded(const Gtk::TreeModel::Path& row) const {
    // Asking changes nothing; gtkmm just lacks the const.
    return const_cast<Gtk::TreeView&>(tree_).row_expanded(row);
}

std::optional<FolderEntry> FavoritesPanel::entry_at(const Gtk::TreeModel::Path& row) const {
    Gtk::TreeModel::iterator it = store_->get_iter(row);
    // An invalid path or a placeholder gives no entry.
    if (!it || std::string((*it)[columns_.path]).empty()) return std::nullopt;
    return FolderEntry{Glib::ustring((*it)[columns_.name]).raw(), (*it)[columns_.path],
                       (*it)[columns_.is_folder]};
}

std::string FavoritesPanel::selected_folder() const {
    Gtk::TreeModel::iterator row = const_cast<Gtk::TreeView&>(tree_).get_selection()->get_selected();
    if (!row) return favorites_.folder();
    std::optional<FolderEntry> entry = entry_at(store_->get_path(row));
    if (!entry) return favorites_.folder();
    // A selected folder is the target itself; a selected shortcut gives its containing folder; no
    // selection gives the top folder.
    return entry->is_folder ? entry->path : parent_of(entry->path);
}

void FavoritesPanel::open_row(const Gtk::TreeModel::Path& row) {
    if (std::optional<FolderEntry> entry = entry_at(row)) favorites_.open(*entry);
}

void FavoritesPanel::open_row_in_new_tab(const Gtk::TreeModel::Path& row) {
    if (std::optional<FolderEntry> entry = entry_at(row)) favorites_.open_in_new_tab(*entry);
}

void FavoritesPanel::new_folder_at(const std::optional<Gtk::TreeModel::Path>& row) {
    std::string parent = favorites_.folder();
    // Same rule as `selected_folder`, applied to the right-clicked row instead of the selection.
    if (row)
        if (std::optional<FolderEntry> entry = entry_at(*row))
            parent = entry->is_folder ? entry->path : parent_of(entry->path);
    favorites_.new_folder(this, parent);
}

void FavoritesPanel::start_rename(const Gtk::TreeModel::Path& row) {
    if (!entry_at(row)) return;
    name_cell_.property_editable() = true;
    // The final true opens the editor on the name cell at once.
    tree_.set_cursor(row, column_, name_cell_, true);
}

void FavoritesPanel::on_name_edited(const Glib::ustring& row, const Glib::ustring& text) {
    name_cell_.property_editable() = false;
    // The row arrives as path text such as "0:2".
    std::optional<FolderEntry> entry = entry_at(Gtk::TreeModel::Path(row));
    // An unchanged name does not rename anything.
    if (!entry || text.raw() == entry->name) return;
    // The refill after a rename comes through the favorites' change signal.
    favorites_.rename(this, entry->path, text.raw());
}

void FavoritesPanel::delete_row(const Gtk::TreeModel::Path& row) {
    if (std::optional<FolderEntry> entry = entry_at(row)) favorites_.remove(this, entry->path);
}

void FavoritesPanel::show_row_properties(const Gtk::TreeModel::Path& row) {
    if (std::optional<FolderEntry> entry = entry_at(row)) favorites_.show_properties(this, entry->path);
}

bool FavoritesPanel::on_button_press(GdkEventButton* event) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    int cell_x = 0, cell_y = 0;
    const bool on_row = tree_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path,
                                              column, cell_x, cell_y);
    if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
        menu_row_ = on_row ? std::optional<Gtk::TreeModel::Path>(path) : std::nullopt;
        if (on_row) tree_.get_selection()->select(path);
        // Placeholders give no entry, so the row commands are greyed on them too.
        for (Gtk::MenuItem* item : row_items_) item->set_sensitive(on_row && entry_at(path).has_value());
        menu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
        return true;
    }
    // Other buttons, and clicks away from rows, are left to the tree.
    if (!on_row || event->button != 1) return false;
    std::optional<FolderEntry> entry = entry_at(path);
    if (!entry) return false;
    if (entry->is_folder) {
        // One press on a closed folder fills and opens it; false still lets the tree handle the
        // press.
        if (event->type == GDK_BUTTON_PRESS && !tree_.row_expanded(path)) {
            fill_folder(store_->get_iter(path));
            tree_.expand_row(path, false);
        }
        return false;
    }
    // GTK reports the first press of a double click as a plain press, which gave the entry to
    // `click_timer_`. That timer is cancelled before the entry opens in a new tab.
    if (event->type == GDK_2BUTTON_PRESS) {
        click_timer_.cancel();
        favorites_.open_in_new_tab(*entry);
        return true;
    }
    if (event->type == GDK_BUTTON_PRESS) {
        const FolderEntry clicked = *entry;
        // The entry is copied into the callback, because the rows can be rebuilt before the timer
        // fires.
        click_timer_.click(clicked.path, [this, clicked](const std::string&) { favorites_.open(clicked); });
    }
    return false;
}

void FavoritesPanel::on_tree_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data,
                                           guint info, guint) {
    // The dragged entry is taken from the selection.
    Gtk::TreeModel::iterator row = tree_.get_selection()->get_selected();
    if (!row) return;
    std::optional<FolderEntry> entry = entry_at(store_->get_path(row));
    if (!entry) return;
    // The panel's own target gets the path; the other targets get the shortcut's address and name,
    // and a folder offers nothing for them.
    if (info == kDragFavoritePath) {
        data.set(data.get_target(), entry->path);
    } else if (!entry->is_folder) {
        set_link_drag_data(data, info, read_shortcut_url(entry->path), entry->name);
    }
}

std::string FavoritesPanel::drop_folder(const std::optional<Gtk::TreeModel::Path>& row,
                                        Gtk::TreeViewDropPosition position) const {
    if (!row) return favorites_.folder();
    std::optional<FolderEntry> entry = entry_at(*row);
    if (!entry) return favorites_.folder();
    const bool into =
        position == Gtk::TREE_VIEW_DROP_INTO_OR_BEFORE || position == Gtk::TREE_VIEW_DROP_INTO_OR_AFTER;
    // Dropping "into" a folder targets that folder; before or after any row targets the row's own
    // folder. For example, dropping before "/f/A/x.url" gives "/f/A".
    return entry->is_folder && into ? entry->path : parent_of(entry->path);
}

void FavoritesPanel::on_tree_drag_data_received(const Glib::RefPtr<Gdk::DragContext>&, int x, int y,
                                                const Gtk::SelectionData& data, guint info, guint) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewDropPosition position = Gtk::TREE_VIEW_DROP_AFTER;
    std::optional<Gtk::TreeModel::Path> row;
    // A drop below every row leaves `row` empty, which means the top folder.
    if (tree_.get_dest_row_at_pos(x, y, path, position)) row = path;
    if (info == kDragFavoritePath) {
        // Empty data is ignored.
        if (data.get_length() > 0) drop_entry(data.get_data_as_string(), row, position);
    } else {
        drop_links(dropped_links(data, info), row, position);
    }
}

void FavoritesPanel::drop_entry(const std::string& source, const std::optional<Gtk::TreeModel::Path>& row,
                                Gtk::TreeViewDropPosition position) {
    const std::string folder = drop_folder(row, position);
    std::string moved = source;
    // For example, moving "/f/A/x.url" into "/f/B" gives "/f/B/x.url". A failed move has already
    // shown its message and reorders nothing.
    if (parent_of(source) != folder) {
        if (!favorites_.move(this, source, folder)) return;
        moved = folder + source.substr(source.rfind('/'));
    }
    std::optional<FolderEntry> anchor = row ? entry_at(*row) : std::nullopt;
    // Reordering happens only against another row in the same folder. A drop into a folder row
    // makes that row's path the target folder, so no reordering follows, and no move to the end
    // either.
    if (anchor && parent_of(anchor->path) == folder && anchor->path != moved) {
        const bool before =
            position == Gtk::TREE_VIEW_DROP_BEFORE || position == Gtk::TREE_VIEW_DROP_INTO_OR_BEFORE;
        if (before) {
            favorites_.order().move_before(moved, anchor->path);
        } else {
            favorites_.order().move_after(moved, anchor->path);
        }
    } else if (!anchor) {
        favorites_.order().move_before(moved, std::string());  // the end of the order
    }
    // Announced even when only the order changed, so the views redraw in the new order.
    favorites_.order_changed();
}

void FavoritesPanel::drop_links(const std::vector<DroppedLink>& links,
                                const std::optional<Gtk::TreeModel::Path>& row,
                                Gtk::TreeViewDropPosition position) {
    // An empty drop does nothing.
    if (!links.empty()) favorites_.drop(this, drop_folder(row, position), links);
}

}  // namespace pelko
