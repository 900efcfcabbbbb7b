/*
 * Rebuilds the closed-pages menu from scratch on each call. Every item holds only an action name
 * and an index, never page data. The index is the entry's position in pages.entries() when the
 * menu is filled, so the menu has to be refilled whenever that list changes.
 */
#include "browser/ui/places/ClosedPagesMenu.h"

#include <string>

#include "foundation/util/ShiftJis.h"

namespace pelko {

void fill_closed_pages_menu(Gtk::Menu& menu, const ClosedPages& pages) {
    // The items are managed: taken out of the menu, they go.
    for (Gtk::Widget* item : menu.get_children()) menu.remove(*item);
    auto* last = Gtk::make_managed<Gtk::MenuItem>("最後に閉じたページ");
    gtk_actionable_set_action_name(GTK_ACTIONABLE(last->gobj()),
                                   (std::string("app.") + kLastClosedPageAction).c_str());
    menu.append(*last);
    menu.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
    for (std::size_t i = 0; i < pages.entries().size(); ++i) {
        const ClosedTabEntry& entry = pages.entries()[i];
        auto* item = Gtk::make_managed<Gtk::MenuItem>(
            tarn::to_utf8(entry.title.empty() ? entry.url : entry.title), false);
        gtk_actionable_set_action_name(GTK_ACTIONABLE(item->gobj()),
                                       (std::string("app.") + kClosedPageAction).c_str());
        gtk_actionable_set_action_target_value(GTK_ACTIONABLE(item->gobj()),
                                               Glib::Variant<gint32>::create(static_cast<gint32>(i)).gobj());
        menu.append(*item);
    }
    // Newly made items start hidden, so show_all is needed for them to appear.
    menu.show_all();
}

}  // namespace pelko
