/*
 * Shows matching history addresses in a popup window under an address entry and drives it from the
 * entry's keys. The entry's changed, key-press, focus-out and unmap signals, and the list's row
 * activation, are connected once. The connections are stored and disconnected in the destructor,
 * so the entry never calls into a destroyed object. Each edit refills the list and then positions
 * and shows the popup. quiet_ keeps the object's own text changes from starting a refill.
 */
#include "browser/ui/places/AddressSuggestions.h"

#include <algorithm>

#include "browser/address/AddressCompletion.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// Pixel limits for the popup: its width never goes below kMinWidth, and its height never goes
// above kMaxHeight.
constexpr int kMinWidth = 200;
constexpr int kMaxHeight = 180;

}  // namespace

AddressSuggestions::AddressSuggestions(Gtk::Entry& entry, const AddressHistory& history)
    : entry_(entry), history_(history), store_(Gtk::ListStore::create(columns_)) {
    view_.set_model(store_);
    view_.append_column("", columns_.text);
    view_.set_headers_visible(false);
    // A single click activates a row, which reaches on_row_activated and submits at once.
    view_.set_activate_on_single_click(true);
    // The list cannot take focus, so keyboard focus stays in the entry and the keys keep reaching
    // on_key_press.
    view_.set_can_focus(false);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(view_);
    popup_.set_type_hint(Gdk::WINDOW_TYPE_HINT_COMBO);
    popup_.add(scroller_);
    // The popup's contents are shown once here. Later, only the popup window itself is shown or
    // hidden.
    scroller_.show_all();

    connections_.push_back(
        entry_.signal_changed().connect(sigc::mem_fun(*this, &AddressSuggestions::on_changed)));
    // Connected with after set to false, so this runs before the entry's own handler. Returning
    // true keeps Enter and the arrow keys away from the entry.
    connections_.push_back(entry_.signal_key_press_event().connect(
        sigc::mem_fun(*this, &AddressSuggestions::on_key_press), false));
    connections_.push_back(entry_.signal_focus_out_event().connect(
        sigc::mem_fun(*this, &AddressSuggestions::on_focus_out), false));
    // Hiding the popup on unmap keeps it from floating on screen after the entry disappears.
    connections_.push_back(entry_.signal_unmap().connect([this] { hide(); }));
    connections_.push_back(
        view_.signal_row_activated().connect(sigc::mem_fun(*this, &AddressSuggestions::on_row_activated)));
}

AddressSuggestions::~AddressSuggestions() {
    for (sigc::connection& connection : connections_) connection.disconnect();
}

void AddressSuggestions::set_text_quietly(const Glib::ustring& text) {
    quiet_ = true;
    entry_.set_text(text);
    // A position of -1 puts the caret after the last character.
    entry_.set_position(-1);
    quiet_ = false;
}

void AddressSuggestions::hide() { popup_.hide(); }

std::vector<std::string> AddressSuggestions::shown() const {
    std::vector<std::string> list;
    // A hidden popup reports no suggestions, even though the store still holds the rows from the
    // last fill.
    if (!visible()) return list;
    for (const Gtk::TreeModel::Row& row : store_->children())
        list.push_back(Glib::ustring(row[columns_.text]));
    return list;
}

int AddressSuggestions::selected() const {
    // get_selection is not const, so the view is cast to reach it.
    Gtk::TreeModel::iterator row = const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
    if (!row) return -1;
    return store_->get_path(row)[0];
}

void AddressSuggestions::on_changed() {
    if (quiet_) return;
    const std::vector<std::string> suggestions =
        address_suggestions(history_.records(), tarn::to_sjis(entry_.get_text().raw()));
    // With no match the popup is hidden and the old rows stay in the store. They are not reported,
    // because shown() checks visibility.
    if (suggestions.empty()) {
        hide();
        return;
    }
    store_->clear();
    for (const std::string& address : suggestions)
        (*store_->append())[columns_.text] = tarn::to_utf8(address);
    // Clearing the selection makes the first Down pick the top row and the first Up pick the
    // bottom row.
    view_.get_selection()->unselect_all();
    show_below_entry(suggestions.size());
}

void AddressSuggestions::show_below_entry(std::size_t rows) {
    Glib::RefPtr<Gdk::Window> window = entry_.get_window();
    auto* toplevel = dynamic_cast<Gtk::Window*>(entry_.get_toplevel());
    // If the entry has no window yet, or its toplevel is not a Gtk::Window, the popup is neither
    // moved nor shown.
    if (!window || toplevel == nullptr) return;
    int x = 0;
    int y = 0;
    window->get_origin(x, y);
    const Gtk::Allocation box = entry_.get_allocation();
    int minimum = 0;
    int natural = 0;
    view_.get_preferred_height(minimum, natural);
    // Each row is estimated at 16 px. For 5 rows with a natural height of 90, max(90, 80) + 4
    // gives 94. For 20 rows with a natural height of 360, 364 is clamped to 180 and the scroller
    // takes over.
    const int height = std::clamp(std::max(natural, static_cast<int>(rows) * 16) + 4, 24, kMaxHeight);
    popup_.set_transient_for(*toplevel);
    popup_.set_size_request(std::max(kMinWidth, box.get_width()), height);
    // The screen origin of the entry's window plus the allocation's offset places the popup just
    // under the entry's bottom edge.
    popup_.move(x + box.get_x(), y + box.get_y() + box.get_height());
    popup_.show();
}

bool AddressSuggestions::on_key_press(GdkEventKey* event) {
    switch (event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            hide();
            // Enter submits whether or not the popup is showing, and passes on the Shift state.
            submit_.emit((event->state & GDK_SHIFT_MASK) != 0);
            return true;
        case GDK_KEY_Escape:
            // While the popup is hidden, Esc, Up and Down return false, so the entry and the
            // window still handle them.
            if (!visible()) return false;
            hide();
            return true;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            if (!visible()) return false;
            move_selection(-1);
            return true;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            if (!visible()) return false;
            move_selection(1);
            return true;
        default:
            return false;
    }
}

void AddressSuggestions::move_selection(int step) {
    const int count = static_cast<int>(store_->children().size());
    if (count == 0) return;
    const int current = selected();
    // There is no wrapping. With no selection, Down gives 0 and Up gives count - 1. With row 2 of
    // 3 selected, Down gives clamp(3, 0, 2) = 2, so the selection stays on the last row.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(current + step, 0, count - 1);
    Gtk::TreeModel::Path path;
    path.push_back(next);
    view_.get_selection()->select(path);
    view_.scroll_to_row(path);
    // The text is set quietly so on_changed does not refill the list and lose the selection just
    // made.
    set_text_quietly((*store_->get_iter(path))[columns_.text]);
}

void AddressSuggestions::on_row_activated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
    Gtk::TreeModel::iterator row = store_->get_iter(path);
    if (!row) return;
    set_text_quietly((*row)[columns_.text]);
    hide();
    // A mouse choice always submits as false, meaning without Shift.
    submit_.emit(false);
}

bool AddressSuggestions::on_focus_out(GdkEventFocus*) {
    hide();
    // Returning false lets the entry's own focus-out handling run as well.
    return false;
}

}  // namespace pelko
