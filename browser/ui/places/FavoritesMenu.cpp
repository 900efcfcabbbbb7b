#include "browser/ui/places/FavoritesMenu.h"

namespace pelko {

namespace {

// Whether the items after the first `kept` (and the separator after them) already name
// `entries`, folders with their submenus. Within one folder a name stands for one path.
bool shows(const std::vector<Gtk::Widget*>& items, std::size_t kept, const std::vector<FolderEntry>& entries) {
    if (entries.empty() && kept == 0) {
        auto* only = items.size() == 1 ? dynamic_cast<Gtk::MenuItem*>(items[0]) : nullptr;
        return only != nullptr && only->get_label() == FavoritesMenu::kEmptyFolder;
    }
    std::size_t at = std::min(kept, items.size());
    if (at < items.size() && dynamic_cast<Gtk::SeparatorMenuItem*>(items[at]) != nullptr && at >= 1) ++at;
    if (items.size() - at != entries.size()) return false;
    for (const FolderEntry& entry : entries) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(items[at++]);
        if (item == nullptr || item->get_label() != entry.name || (item->get_submenu() != nullptr) != entry.is_folder)
            return false;
    }
    return true;
}

}  // namespace

void FavoritesMenu::fill(Gtk::Menu& menu, const std::string& folder, int kept) {
    std::vector<Gtk::Widget*> items = menu.get_children();
    std::vector<FolderEntry> entries = favorites_.list(folder);
    // Items taken out and put back while the menu pops up leave it a sliver with scroll
    // arrows: an unchanged folder keeps its items.
    if (shows(items, static_cast<std::size_t>(std::max(kept, 0)), entries)) return;
    // The items are managed: taken out of the menu, they go.
    for (std::size_t i = static_cast<std::size_t>(std::max(kept, 0)); i < items.size(); ++i)
        menu.remove(*items[i]);

    // The fixed items stand apart from the favorites.
    if (!entries.empty() && kept > 0 && static_cast<std::size_t>(kept) <= items.size() &&
        dynamic_cast<Gtk::SeparatorMenuItem*>(items[static_cast<std::size_t>(kept) - 1]) == nullptr)
        menu.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
    if (entries.empty() && kept == 0) {
        auto* empty = Gtk::make_managed<Gtk::MenuItem>(kEmptyFolder);
        empty->set_sensitive(false);
        menu.append(*empty);
    }
    for (const FolderEntry& entry : entries) {
        auto* item = Gtk::make_managed<Gtk::MenuItem>(entry.name, false);
        if (entry.is_folder) {
            auto* submenu = Gtk::make_managed<Gtk::Menu>();
            item->set_submenu(*submenu);
            const std::string path = entry.path;
            // Filled as its parent menu shows, before it can pop up: a menu filled while it pops
            // up opens as a sliver. Filled again when chosen, in case the folder changed.
            item->signal_map().connect([this, submenu, path] { fill(*submenu, path, 0); });
            item->signal_select().connect([this, submenu, path] { fill(*submenu, path, 0); });
        } else {
            item->signal_activate().connect([this, entry] { favorites_.open(entry); });
        }
        menu.append(*item);
    }
    menu.show_all();
}

void FavoritesMenu::fill_when_opened(Gtk::MenuItem& item, Gtk::Menu& menu, int kept) {
    // Filled now and at every change, so that it is whole before it opens; also when it
    // opens (a menu bar item is selected then, by click, key or hover), in case the folder
    // changed on disk, which `shows` makes free when it did not.
    fill(menu, favorites_.folder(), kept);
    // The window's menu may go before the favorites: the connection goes with it.
    favorites_.signal_changed().connect(
        sigc::track_obj([this, &menu, kept] { fill(menu, favorites_.folder(), kept); }, menu));
    item.signal_select().connect([this, &menu, kept] { fill(menu, favorites_.folder(), kept); });
}

}  // namespace pelko
