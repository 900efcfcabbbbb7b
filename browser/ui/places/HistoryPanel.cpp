/*
 * Shows the address history as a two-level tree: one row per day from group_by_day, with that
 * day's addresses as its children. Each row stores its day as an int key, so refill can restore
 * which days were open and remove can find a whole day again. History changes only mark the tree
 * stale while the panel is hidden, and it is rebuilt when the panel is mapped. A left click waits
 * on the click timer before going to the address, and a double click cancels that wait and opens
 * the address instead. Context-menu commands act on the path saved when the menu popped up.
 */
#include "browser/ui/places/HistoryPanel.h"

#include "browser/history/HistoryDays.h"
#include "browser/ui/places/PageIconSource.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// Packs a date into one int that sorts like the date, for the day column. Month and day take two
// decimal digits each, so month 3 and day 5 add 305 to year * 10000.
int day_key(const CalendarDate& date) { return date.year * 10000 + date.month * 100 + date.day; }

// Reverses day_key: key / 100 % 100 gives the middle two digits (the month) and key % 100 gives
// the last two (the day).
CalendarDate date_of_key(int key) { return {key / 10000, key / 100 % 100, key % 100}; }

}  // namespace

// date_of_ is passed both to group_by_day and to remove_day, so the days shown and the days
// removed follow the same rule.
HistoryPanel::HistoryPanel(AddressHistory& history, NavigationHost& host, PlaceQuestions& questions,
                           DateOfTime date_of)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      history_(history),
      host_(host),
      questions_(questions),
      date_of_(std::move(date_of)),
      store_(Gtk::TreeStore::create(columns_)) {
    label_.set_xalign(0);
    tree_.set_model(store_);
    tree_.set_headers_visible(false);
    auto* column = Gtk::make_managed<Gtk::TreeViewColumn>();
    column->pack_start(columns_.icon, false);
    column->pack_start(columns_.text, true);
    tree_.append_column(*column);
    // Connected before the tree's own handler (false), so right presses and double clicks can be
    // consumed by returning true.
    tree_.signal_button_press_event().connect(sigc::mem_fun(*this, &HistoryPanel::on_button_press), false);
    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.add(tree_);
    clear_.signal_clicked().connect(sigc::mem_fun(*this, &HistoryPanel::clear_history));
    pack_start(label_, Gtk::PACK_SHRINK);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(clear_, Gtk::PACK_SHRINK);

    // Each item calls its command on menu_path_, which is read when the item is activated, not
    // when it is connected.
    const std::pair<const char*, void (HistoryPanel::*)(const Gtk::TreeModel::Path&)> items[] = {
        {"移動", &HistoryPanel::go_to}, {"開く", &HistoryPanel::open}, {"削除", &HistoryPanel::remove}};
    for (const auto& [label, command] : items) {
        auto* item = Gtk::make_managed<Gtk::MenuItem>(label);
        item->signal_activate().connect([this, command = command] { (this->*command)(menu_path_); });
        menu_.append(*item);
    }
    menu_.show_all();
    menu_.attach_to_widget(tree_);

    // Rebuilds at once only while the panel is mapped; otherwise stale_ stays set and the map
    // handler below catches up. The destructor removes this listener because the history outlives
    // the panel.
    history_listener_ = history_.add_listener([this] {
        stale_ = true;
        if (get_mapped()) refill();
    });
    signal_map().connect([this] {
        if (stale_) refill();
    });
    refill();
    show_all_children();
}

HistoryPanel::~HistoryPanel() { history_.remove_listener(history_listener_); }

// Open days are remembered by day key rather than by path, because paths shift when days are added
// or removed. A day is expanded only after its children are appended, so it has rows to show.
void HistoryPanel::refill() {
    stale_ = false;
    std::set<int> open_days;
    for (const Gtk::TreeModel::Row& row : store_->children())
        if (tree_.row_expanded(store_->get_path(row))) open_days.insert(row[columns_.day]);
    store_->clear();
    const Glib::RefPtr<Gdk::Pixbuf> day_icon = generic_folder_icon();
    const Glib::RefPtr<Gdk::Pixbuf> page_icon = generic_page_icon();
    for (const HistoryDay& day : group_by_day(history_.records(), date_of_)) {
        Gtk::TreeModel::Row node = *store_->append();
        node[columns_.icon] = day_icon;
        node[columns_.text] = day.label;
        node[columns_.is_day] = true;
        node[columns_.day] = day_key(day.date);
        for (const std::string& address : day.addresses) {
            Gtk::TreeModel::Row item = *store_->append(node.children());
            item[columns_.icon] = page_icon;
            // The history holds Shift_JIS, while the tree shows UTF-8. address_at converts the
            // text back.
            item[columns_.text] = tarn::to_utf8(address);
            item[columns_.is_day] = false;
            item[columns_.day] = day_key(day.date);
        }
        if (open_days.count(day_key(day.date)) != 0) tree_.expand_row(store_->get_path(node), false);
    }
}

void HistoryPanel::clear_history() {
    // Nothing changes when the question is declined.
    if (!questions_.ask_yes_no(this, kClearQuestion)) return;
    history_.ClearAddressHistory();
    refill();
}

std::vector<std::pair<std::string, std::vector<std::string>>> HistoryPanel::shown() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> days;
    for (const Gtk::TreeModel::Row& node : store_->children()) {
        std::vector<std::string> addresses;
        for (const Gtk::TreeModel::Row& item : node.children())
            addresses.push_back(Glib::ustring(item[columns_.text]));
        days.emplace_back(Glib::ustring(node[columns_.text]), std::move(addresses));
    }
    return days;
}

// Returns an empty string for an invalid path or a day row. Callers take empty to mean nothing to
// open. The UTF-8 row text is turned back into the Shift_JIS the host expects.
std::string HistoryPanel::address_at(const Gtk::TreeModel::Path& path) const {
    Gtk::TreeModel::iterator row = store_->get_iter(path);
    if (!row || (*row)[columns_.is_day]) return {};
    return tarn::to_sjis(Glib::ustring((*row)[columns_.text]).raw());
}

void HistoryPanel::go_to(const Gtk::TreeModel::Path& path) { go_to_address(address_at(path)); }

void HistoryPanel::go_to_address(const std::string& address) {
    if (address.empty()) return;
    if (host_.has_active_tab()) {
        host_.navigate_active_tab(address);
    } else {
        host_.open_path(address);
    }
}

void HistoryPanel::open(const Gtk::TreeModel::Path& path) {
    const std::string address = address_at(path);
    if (!address.empty()) host_.open_path(address);
}

// A day row removes every record of that date. An address row removes that address. The tree is
// rebuilt right away in both cases.
void HistoryPanel::remove(const Gtk::TreeModel::Path& path) {
    Gtk::TreeModel::iterator row = store_->get_iter(path);
    if (!row) return;
    if ((*row)[columns_.is_day]) {
        remove_day(history_, date_of_key((*row)[columns_.day]), date_of_);
    } else {
        history_.remove_address(address_at(path));
    }
    refill();
}

// Presses outside any row pass through. Left presses on day rows also pass through, so the tree's
// own handling of them still runs.
bool HistoryPanel::on_button_press(GdkEventButton* event) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    int cell_x = 0, cell_y = 0;
    if (!tree_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path, column, cell_x,
                               cell_y))
        return false;
    if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
        tree_.get_selection()->select(path);
        show_menu(path, event);
        return true;
    }
    if (event->button != 1 || address_at(path).empty()) return false;
    // GTK delivers a GDK_2BUTTON_PRESS after the second press. Cancelling the timer stops the
    // pending click from also sending the address to the active tab.
    if (event->type == GDK_2BUTTON_PRESS) {
        click_timer_.cancel();
        open(path);
        return true;
    }
    // The address, not the row: the tree may be refilled before the wait is over.
    if (event->type == GDK_BUTTON_PRESS)
        click_timer_.click(address_at(path), [this](const std::string& address) { go_to_address(address); });
    // Returning false lets the tree still select the clicked row.
    return false;
}

// Saved for the menu item handlers, which run after the popup closes.
void HistoryPanel::show_menu(const Gtk::TreeModel::Path& path, GdkEventButton* event) {
    menu_path_ = path;
    menu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(event));
}

}  // namespace pelko
