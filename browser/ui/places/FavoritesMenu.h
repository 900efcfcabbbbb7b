#pragma once

#include <gtkmm.h>

#include <string>

#include "browser/ui/places/Favorites.h"

namespace pelko {

// The favorites below the fixed items of a menu: folders as submenus filled when they open,
// shortcuts as items named by their title. Choosing a shortcut opens it in the active tab
// (editing ends), or through OpenPath without a tab. The favorites must outlive every menu
// filled. User-interface thread only.
class FavoritesMenu {
public:
    // An empty folder's submenu shows this, greyed.
    static constexpr const char kEmptyFolder[] = "(空)";

    explicit FavoritesMenu(Favorites& favorites) : favorites_(favorites) {}

    // Replaces everything after the first `kept` items of `menu` ("お気に入りに追加(&A)..." and
    // "お気に入りの整理(&O)..." in the main menu) with the folder's entries, after a separator
    // unless the kept items end with one.
    void fill(Gtk::Menu& menu, const std::string& folder, int kept);
    // Fills `menu` now, at every change of the favorites, and each time `item` (the menu's own
    // item in the menu bar) opens it; a folder's submenu as the menu holding it shows.
    void fill_when_opened(Gtk::MenuItem& item, Gtk::Menu& menu, int kept);

private:
    Favorites& favorites_;
};

}  // namespace pelko
