#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "browser/favorites/DroppedLinks.h"
#include "browser/favorites/FavoritesFolder.h"
#include "browser/favorites/FolderListing.h"
#include "browser/favorites/PathOrder.h"
#include "browser/ui/places/NavigationHost.h"
#include "browser/ui/places/PlaceQuestions.h"
#include "foundation/fs/FileSystem.h"

namespace pelko {

// The favorites of a run: the favorites folder (data folder + "/Favorites", with the links
// folder "Links" inside), the user's order of its entries, and the commands the favorites
// menu, the favorites panel and the link bar share - opening, adding, renaming, moving,
// deleting, dropping - with their questions. Every change is announced by
// `signal_changed`, so that the panel and the link bar refill. The file system, host and
// questions must outlive it. User-interface thread only.
class Favorites {
public:
    // Pause between the tabs of a folder opened whole.
    static constexpr unsigned kFolderTabPauseMs = 500;

    Favorites(tarn::FileSystem& fs, std::string data_folder, std::string favorites_folder,
              NavigationHost& host, PlaceQuestions& questions);
    ~Favorites();
    Favorites(const Favorites&) = delete;
    Favorites& operator=(const Favorites&) = delete;

    // Start-up: makes the folders when missing and reads "favorite.dat".
    void load();
    // Closing: writes "favorite.dat" (a failure keeps the old file and goes to the debug log).
    bool save() const;

    const std::string& folder() const { return folder_; }
    std::string links_folder() const { return folder_ + "/" + kLinksFolderName; }
    const std::string& data_folder() const { return data_folder_; }
    PathOrder& order() { return order_; }
    PlaceQuestions& questions() { return questions_; }
    tarn::FileSystem& file_system() { return fs_; }

    // ListFolder over the user's order.
    std::vector<FolderEntry> list(const std::string& folder) { return ListFolder(folder, order_); }

    // "開く": a shortcut opens in the active tab (editing ends), a folder opens each of its
    // shortcuts in a new tab, kFolderTabPauseMs apart; without a tab, as open_in_new_tab.
    void open(const FolderEntry& entry);
    // "新しいタブで開く": OpenPath on the shortcut, or on each shortcut of the folder.
    void open_in_new_tab(const FolderEntry& entry);

    // "お気に入りに追加": asks for the name (the active page's title), writes the shortcut
    // into `folder` (asking before replacing one) and answers its path; empty when nothing
    // was added.
    std::string add_active_page(Gtk::Widget* near, const std::string& folder);
    // "フォルダの新規作成" in `parent`; answers the new folder's path or empty.
    std::string new_folder(Gtk::Widget* near, const std::string& parent);
    // "名前の変更": answers the new path, or empty when nothing changed.
    std::string rename(Gtk::Widget* near, const std::string& path, const std::string& name);
    // Moves an entry into a folder (the panel's drags); false with the message shown.
    bool move(Gtk::Widget* near, const std::string& path, const std::string& folder);
    // "削除": asks, then moves it to the desktop's trash (deletes it where there is none).
    bool remove(Gtk::Widget* near, const std::string& path);
    // Links, pages and shortcut files dropped onto a folder; the new entries join `order`
    // (the link bar keeps an order of its own), the favorites order by default.
    void drop(Gtk::Widget* near, const std::string& folder, const std::vector<DroppedLink>& links);
    void drop(Gtk::Widget* near, const std::string& folder, const std::vector<DroppedLink>& links,
              PathOrder& order);
    // "プロパティ": the entry's name, address and place.
    void show_properties(Gtk::Widget* near, const std::string& path);

    // The user reordered entries (the order changed, not the files).
    void order_changed() { changed_.emit(); }
    sigc::signal<void()>& signal_changed() { return changed_; }

private:
    void open_each_shortcut(const std::string& folder);

    tarn::FileSystem& fs_;
    std::string data_folder_;
    std::string folder_;
    NavigationHost& host_;
    PlaceQuestions& questions_;
    PathOrder order_;
    sigc::signal<void()> changed_;
    std::vector<sigc::connection> pending_tabs_;
};

}  // namespace pelko
