/*
 * A one-level `ListStore` with one UTF-8 string column per given `Column` feeds a `TreeView`
 * inside the scrolled window. Because the store is flat, a row's position is its index, which
 * callers line up with their own vectors. `add_row` appends, `selected` reports the chosen index,
 * and `remove_row` erases by index.
 */
#include "browser/ui/prefs/TextList.h"

namespace pelko {

// `columns_` is sized first, so the record can hold each column before the store is created from
// that record.
TextList::TextList(std::vector<Column> columns) : columns_(columns.size()) {
    for (auto& column : columns_) record_.add(column);
    store_ = Gtk::ListStore::create(record_);
    view_.set_model(store_);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        view_.append_column(columns[i].title, columns_[i]);
        // A width above zero fixes the column at that width but still lets the user resize it; a
        // width of 0 keeps the natural size.
        if (columns[i].width > 0) {
            Gtk::TreeViewColumn* column = view_.get_column(static_cast<int>(i));
            column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
            column->set_fixed_width(columns[i].width);
            column->set_resizable(true);
        }
    }
    // Headers are shown only when there are several columns; the single-column lists built with an
    // empty title show none.
    view_.set_headers_visible(columns.size() > 1);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    set_shadow_type(Gtk::SHADOW_IN);
    set_min_content_height(120);
    add(view_);
}

void TextList::add_row(const std::vector<std::string>& texts) {
    Gtk::TreeModel::Row row = *store_->append();
    // Texts beyond the column count are dropped, and missing ones leave their cells empty.
    for (std::size_t i = 0; i < columns_.size() && i < texts.size(); ++i) row[columns_[i]] = texts[i];
}

std::optional<std::size_t> TextList::selected() const {
    auto selection = const_cast<Gtk::TreeView&>(view_).get_selection();
    Gtk::TreeModel::iterator it = selection->get_selected();
    if (!it) return std::nullopt;
    const Gtk::TreeModel::Path path = store_->get_path(it);
    // In a flat list the path's first index is the row position.
    return static_cast<std::size_t>(path[0]);
}

void TextList::remove_row(std::size_t position) {
    Gtk::TreeModel::Children children = store_->children();
    // A position past the end is ignored.
    if (position >= children.size()) return;
    store_->erase(children[static_cast<unsigned>(position)]);
}

std::size_t TextList::rows() const { return store_->children().size(); }

}  // namespace pelko
