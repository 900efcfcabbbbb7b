/*
 * Fills a toolbar with one button per entry of the links folder, in the order kept by order_.
 * order_ is loaded from a file in the data folder when the bar is made and saved back in the
 * destructor. Refill clears and rebuilds every button. Each button captures its index into
 * entries_, and every command checks that index against entries_ before using it. Refill runs
 * after favorites change and when the window becomes active while the bar is visible. A drop of
 * one of the program's own favorites moves that file into the links folder, and any other drop is
 * parsed into links and handed to the favorites.
 */
#include "browser/ui/places/LinkBar.h"

#include "browser/favorites/FavoritesFolder.h"
#include "browser/favorites/InternetShortcut.h"
#include "browser/ui/places/LinkDrag.h"
#include "browser/ui/places/PageIconSource.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// How file managers take files from the clipboard: a verb line, then one URI a line.
constexpr const char kCopiedFilesTarget[] = "x-special/gnome-copied-files";

}  // namespace

// The order is loaded before the first Refill, because link_entries sorts by it.
LinkBar::LinkBar(Favorites& favorites) : favorites_(favorites) {
    set_name(kBandName);
    set_toolbar_style(Gtk::TOOLBAR_BOTH_HORIZ);
    set_show_arrow(true);
    order_.load(favorites_.file_system(), link_order_file());

    // Items with a null command are the clipboard items, which are handled by put_on_clipboard.
    const struct {
        const char* label;
        void (LinkBar::*command)(std::size_t);
    } items[] = {
        {"開く(_O)", &LinkBar::open_link},
        {"新しいタブで開く(_N)", &LinkBar::open_link_in_new_tab},
        {"切り取り(_T)", nullptr},
        {"コピー(_C)", nullptr},
        {"削除(_D)", &LinkBar::delete_link},
        {"名前の変更(_M)", &LinkBar::rename_link},
        {"プロパティ(_R)", &LinkBar::show_link_properties},
    };
    for (const auto& item : items) {
        auto* menu_item = Gtk::make_managed<Gtk::MenuItem>(item.label, true);
        const auto command = item.command;
        // Whether an item cuts or copies depends on the label prefix, so changing that label text
        // changes what the item does.
        const bool cut = std::string(item.label).starts_with("切り取り");
        menu_item->signal_activate().connect([this, command, cut] {
            if (command != nullptr) {
                (this->*command)(menu_index_);
            } else {
                put_on_clipboard(menu_index_, cut);
            }
        });
        menu_.append(*menu_item);
    }
    menu_.show_all();
    menu_.attach_to_widget(*this);

    // DEST_DEFAULT_ALL lets GTK highlight the bar, request the data and finish the drop.
    // link_drop_targets lists formats that carry a title first.
    drag_dest_set(link_drop_targets(), Gtk::DEST_DEFAULT_ALL,
                  Gdk::ACTION_COPY | Gdk::ACTION_MOVE | Gdk::ACTION_LINK);
    signal_drag_data_received().connect(sigc::mem_fun(*this, &LinkBar::on_links_dropped));
    // The toplevel changes when the bar is put into or taken out of a window, so the activation
    // hook is moved with it.
    signal_hierarchy_changed().connect([this](Gtk::Widget*) { watch_window(); });
    changed_ = favorites_.signal_changed().connect(sigc::mem_fun(*this, &LinkBar::Refill));
    Refill();
}

// Disconnecting first keeps signals from refilling a bar that is being torn down. The order is
// saved after that.
LinkBar::~LinkBar() {
    changed_.disconnect();
    window_active_.disconnect();
    order_.save(favorites_.file_system(), link_order_file());
}

std::string LinkBar::link_order_file() const { return favorites_.data_folder() + "/" + kLinkOrderFile; }

void LinkBar::Refill() {
    for (Gtk::Widget* child : get_children()) remove(*child);
    entries_ = link_entries(favorites_.links_folder(), order_);
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const FolderEntry& entry = entries_[index];
        auto* image = Gtk::make_managed<Gtk::Image>(generic_page_icon());
        auto* button = Gtk::make_managed<Gtk::ToolButton>(*image, entry.name);
        // Shows underscores in entry names as they are, instead of as mnemonics.
        button->set_use_underline(false);
        button->set_is_important(true);
        button->set_tooltip_text(entry.name);
        button->signal_clicked().connect([this, index] { open_link(index); });
        // Hooked on the button's inner child before default handling, so a right press opens the
        // menu instead of counting toward a click.
        if (Gtk::Widget* inner = button->get_child())
            inner->signal_button_press_event().connect(
                [this, index](GdkEventButton* event) { return on_button_press(event, index); }, false);
        append(*button);
    }
    show_all();
}

// Drops the hook on any earlier window. Nothing is watched until the bar sits in a real toplevel.
void LinkBar::watch_window() {
    window_active_.disconnect();
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (window == nullptr || !window->get_is_toplevel()) return;
    window_active_ = window->property_is_active().signal_changed().connect([this, window] {
        if (window->is_active() && get_visible()) Refill();
    });
}

// Only a single right press is taken. All other presses go through, so a left click still reaches
// the button.
bool LinkBar::on_button_press(GdkEventButton* event, std::size_t index) {
    if (event->type != GDK_BUTTON_PRESS || event->button != 3) return false;
    menu_index_ = index;
    menu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
    return true;
}

void LinkBar::open_link(std::size_t index) {
    if (index < entries_.size()) favorites_.open(entries_[index]);
}

void LinkBar::open_link_in_new_tab(std::size_t index) {
    if (index < entries_.size()) favorites_.open_in_new_tab(entries_[index]);
}

// Offers three formats: the file-manager format (a verb line "cut" or "copy", then the URI), a URI
// list, and plain text. The lambda copies both strings because the clipboard asks for the data
// later.
void LinkBar::put_on_clipboard(std::size_t index, bool cut) {
    if (index >= entries_.size()) return;
    const std::string uri = Glib::filename_to_uri(entries_[index].path);
    const std::string copied = std::string(cut ? "cut" : "copy") + "\n" + uri;
    Glib::RefPtr<Gtk::Clipboard> clipboard = Gtk::Clipboard::get();
    std::vector<Gtk::TargetEntry> targets = {Gtk::TargetEntry(kCopiedFilesTarget),
                                             Gtk::TargetEntry("text/uri-list"),
                                             Gtk::TargetEntry("UTF8_STRING")};
    clipboard->set(
        targets,
        [uri, copied](Gtk::SelectionData& data, guint) {
            const std::string target = data.get_target();
            if (target == kCopiedFilesTarget) {
                data.set(target, copied);
            } else if (target == "text/uri-list") {
                data.set_uris({uri});
            } else {
                data.set_text(uri);
            }
        },
        [] {});
}

void LinkBar::delete_link(std::size_t index) {
    if (index < entries_.size()) favorites_.remove(this, entries_[index].path);
}

// The entry is copied because Refill replaces entries_. Cancelling, or keeping the same name, does
// nothing. The order moves to the new path only when the rename returns one, so the button keeps
// its place.
void LinkBar::rename_link(std::size_t index) {
    if (index >= entries_.size()) return;
    const FolderEntry entry = entries_[index];
    const std::optional<std::string> name =
        favorites_.questions().ask_name(this, kRenameTitle, {}, entry.name);
    if (!name || *name == entry.name) return;
    const std::string renamed = favorites_.rename(this, entry.path, *name);
    if (!renamed.empty()) order_.rename(entry.path, renamed);
    Refill();
}

void LinkBar::show_link_properties(std::size_t index) {
    if (index < entries_.size()) favorites_.show_properties(this, entries_[index].path);
}

void LinkBar::drop(const std::vector<DroppedLink>& links) {
    // The new links come after the bar's own, in the order they were dropped.
    if (!links.empty()) favorites_.drop(this, favorites_.links_folder(), links, order_);
}

// Own favorites (same app only) are moved into the links folder, and empty data is ignored. Every
// other format is parsed into links.
void LinkBar::on_links_dropped(const Glib::RefPtr<Gdk::DragContext>&, int, int,
                               const Gtk::SelectionData& data, guint info, guint) {
    if (info == kDragFavoritePath) {
        if (data.get_length() > 0)
            favorites_.move(this, data.get_data_as_string(), favorites_.links_folder());
        return;
    }
    drop(dropped_links(data, info));
}

}  // namespace pelko
