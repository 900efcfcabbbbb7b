#include "browser/ui/places/FavoritesMenu.h"

namespace pelko {

void FavoritesMenu::fill(Gtk::Menu& menu, const std::string& folder, int kept) {
    std::vector<Gtk::Widget*> items = menu.get_children();
    // The items are managed: taken out of the menu, they go.
    for (std::size_t i = static_cast<std::size_t>(std::max(kept, 0)); i < items.size(); ++i)
        menu.remove(*items[i]);

    std::vector<FolderEntry> entries = favorites_.list(folder);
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
            item->signal_select().connect([this, submenu, path] { fill(*submenu, path, 0); });
        } else {
            item->signal_activate().connect([this, entry] { favorites_.open(entry); });
        }
        menu.append(*item);
    }
    menu.show_all();
}

void FavoritesMenu::fill_when_opened(Gtk::MenuItem& item, Gtk::Menu& menu, int kept) {
    item.signal_activate().connect([this, &menu, kept] { fill(menu, favorites_.folder(), kept); });
}

}  // namespace pelko
