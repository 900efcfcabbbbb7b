#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "browser/favorites/FolderListing.h"
#include "browser/favorites/PathOrder.h"
#include "browser/ui/places/Favorites.h"

namespace pelko {

// The link bar: one button per file of the links folder, in the link order, the file's
// title as its text. A click opens the shortcut in the active tab (or through OpenPath
// without one). The context menu of a button has 開く, 新しいタブで開く, 切り取り, コピー
// (the file on the clipboard, to be pasted in a file manager), 削除, 名前の変更 and
// プロパティ. Links and files dropped onto the bar land in the links folder. The link
// order is read from "link.dat" when the bar is made and written back when it goes. The
// bar refills after its own changes and whenever its window becomes active again. The
// main window places it as the band "Native:LinkBar". The favorites must outlive the bar.
// User-interface thread only.
class LinkBar : public Gtk::Toolbar {
public:
    static constexpr const char kBandName[] = "Native:LinkBar";

    explicit LinkBar(Favorites& favorites);
    ~LinkBar() override;

    // Rebuilds the buttons from the links folder and the link order.
    void Refill();

    // The buttons' entries, in order.
    const std::vector<FolderEntry>& entries() const { return entries_; }
    const PathOrder& order() const { return order_; }

    // The commands of a button's context menu, by its position.
    void open_link(std::size_t index);
    void open_link_in_new_tab(std::size_t index);
    void put_on_clipboard(std::size_t index, bool cut);
    void delete_link(std::size_t index);
    void rename_link(std::size_t index);
    void show_link_properties(std::size_t index);
    // Links, pages and files dropped onto the bar.
    void drop(const std::vector<DroppedLink>& links);

private:
    bool on_button_press(GdkEventButton* event, std::size_t index);
    void on_links_dropped(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                          const Gtk::SelectionData& data, guint info, guint time);
    void watch_window();
    std::string link_order_file() const;

    Favorites& favorites_;
    PathOrder order_;
    std::vector<FolderEntry> entries_;
    Gtk::Menu menu_;
    std::size_t menu_index_ = 0;
    sigc::connection changed_;
    sigc::connection window_active_;
};

}  // namespace pelko
