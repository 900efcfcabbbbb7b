/*
 * Builds the address bar as a horizontal box holding a label and an editable combo box. The
 * combo's list has an icon column and a text column and is filled from the history. An
 * AddressSuggestions object attached to the combo's entry handles typing and reports Enter. Both
 * submitting and picking from the list send the address to the NavigationHost, either into the
 * active tab or through open_path. Page icons arrive later from PageIconSource, so each answer
 * first checks the shared alive_ flag and the generation_ counter and drops anything that is
 * stale. quiet_ stops on_list_choice from reacting while the bar changes its own text or list.
 */
#include "browser/ui/places/AddressBar.h"

#include "browser/address/AddressCompletion.h"
#include "browser/address/AddressInput.h"
#include "browser/ui/places/LinkDrag.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

// suggestions_ is built from the combo's entry. This works only because combo_ is declared, and so
// constructed, before suggestions_. Reordering those members would hand it an unbuilt combo.
AddressBar::AddressBar(AddressHistory& history, const std::string& search_template, NavigationHost& host,
                       PageIconSource* icons)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4),
      history_(history),
      search_template_(search_template),
      host_(host),
      icons_(icons),
      store_(Gtk::ListStore::create(columns_)),
      label_(kLabel),
      suggestions_(*combo_.get_entry(), history) {
    set_name(kBandName);
    combo_.set_model(store_);
    combo_.set_entry_text_column(columns_.text);
    // The icon cell is packed after the entry's text cell and then moved to position 0, so each
    // list item shows its icon to the left of its address.
    combo_.pack_start(icon_cell_, false);
    combo_.add_attribute(icon_cell_, "pixbuf", columns_.icon);
    combo_.reorder(icon_cell_, 0);
    combo_.signal_changed().connect(sigc::mem_fun(*this, &AddressBar::on_list_choice));
    pack_start(label_, Gtk::PACK_SHRINK);
    pack_start(combo_, Gtk::PACK_EXPAND_WIDGET);

    Gtk::Entry& box = entry();
    // The box's icon is a drag source. Its data comes from the active page in
    // on_icon_drag_data_get, not from whatever text is typed in the box.
    box.set_icon_from_pixbuf(generic_page_icon(), Gtk::ENTRY_ICON_PRIMARY);
    box.set_icon_drag_source(Gtk::TargetList::create(link_drag_targets()),
                             Gdk::ACTION_COPY | Gdk::ACTION_LINK, Gtk::ENTRY_ICON_PRIMARY);
    box.signal_drag_data_get().connect(sigc::mem_fun(*this, &AddressBar::on_icon_drag_data_get));
    // The entry's text is read when the submit happens. After Up or Down has copied a suggestion
    // into the box, that suggestion is what gets submitted.
    suggestions_.signal_submit().connect([this](bool shift) { SubmitAddress(entry().get_text(), shift); });

    // The listener id is kept so the destructor can remove it. Until then, every history change
    // refills the list.
    history_listener_ = history_.add_listener([this] { RefreshDropDown(); });
    RefreshDropDown();
    show_all_children();
}

AddressBar::~AddressBar() {
    *alive_ = false;
    history_.remove_listener(history_listener_);
}

void AddressBar::SubmitAddress(const Glib::ustring& text, bool shift) {
    // When address_target yields nothing, the call returns before hiding the suggestions, so the
    // list stays as it was.
    const std::optional<AddressTarget> target = address_target(tarn::to_sjis(text.raw()), search_template_);
    if (!target) return;
    suggestions_.hide();
    // Shift, or having no active tab, sends the address through open_path instead of navigating in
    // place.
    if (host_.has_active_tab() && !shift) {
        host_.navigate_active_tab(target->address);
        host_.focus_active_layer();
    } else {
        host_.open_path(target->address);
    }
}

void AddressBar::ShowAddress(const std::string& address) {
    quiet_ = true;
    suggestions_.hide();
    suggestions_.set_text_quietly(tarn::to_utf8(address));
    quiet_ = false;
    // The generic icon goes in first, so the previous page's icon does not linger while the new
    // one is fetched, or at all when the address is empty.
    entry().set_icon_from_pixbuf(generic_page_icon(), Gtk::ENTRY_ICON_PRIMARY);
    if (address.empty() || icons_ == nullptr) return;
    const std::size_t generation = generation_;
    const std::string shown = tarn::to_utf8(address);
    // The icon is applied only if the bar still exists, no refill has happened since, and the box
    // still shows this address. For example, text typed over the address before the icon arrives
    // makes the answer be dropped.
    icons_->request(shown, [this, alive = alive_, generation, shown](const Glib::RefPtr<Gdk::Pixbuf>& icon) {
        if (*alive && generation == generation_ && entry().get_text().raw() == shown)
            entry().set_icon_from_pixbuf(icon, Gtk::ENTRY_ICON_PRIMARY);
    });
}

void AddressBar::RefreshDropDown() {
    // Bumping the generation makes icon answers from the previous fill ignore themselves. Their
    // row positions would now point at different addresses.
    ++generation_;
    // Emptying the list unsets its current item, which leaves the typed text alone.
    quiet_ = true;
    store_->clear();
    quiet_ = false;
    // Answers find their row by position rather than by iterator. The generation check guarantees
    // that position still belongs to the same fill.
    int index = 0;
    for (const std::string& address : drop_down_addresses(history_)) {
        Gtk::TreeModel::Row row = *store_->append();
        const std::string shown = tarn::to_utf8(address);
        row[columns_.text] = shown;
        row[columns_.icon] = generic_page_icon();
        if (icons_ != nullptr) {
            const std::size_t generation = generation_;
            icons_->request(shown,
                            [this, alive = alive_, generation, index](const Glib::RefPtr<Gdk::Pixbuf>& icon) {
                                if (!*alive || generation != generation_) return;
                                Gtk::TreeModel::Path path;
                                path.push_back(index);
                                // get_iter gives an invalid iterator when the position is past the
                                // last row; the assignment is skipped then.
                                if (Gtk::TreeModel::iterator row_at = store_->get_iter(path))
                                    (*row_at)[columns_.icon] = icon;
                            });
        }
        ++index;
    }
}

std::vector<std::string> AddressBar::drop_down() const {
    std::vector<std::string> list;
    for (const Gtk::TreeModel::Row& row : store_->children())
        list.push_back(Glib::ustring(row[columns_.text]));
    return list;
}

void AddressBar::on_list_choice() {
    // Nothing happens while quiet_ is set, or when no item is active. The active row number is -1,
    // for example, after the store was cleared.
    if (quiet_ || combo_.get_active_row_number() < 0) return;
    // Taking the item into the box offered it as typed text too.
    suggestions_.hide();
    const Glib::ustring address = (*combo_.get_active())[columns_.text];
    const std::string target = tarn::to_sjis(address.raw());
    // Unlike SubmitAddress, a list choice has no Shift path. It navigates the active tab whenever
    // there is one.
    if (host_.has_active_tab()) {
        host_.navigate_active_tab(target);
    } else {
        host_.open_path(target);
    }
}

bool AddressBar::handles_key(const GdkEventKey* event) {
    Gtk::Entry& box = entry();
    // Any other key, no focus, or no Ctrl returns false, so the window's accelerators still get
    // the key.
    if (event == nullptr || !box.has_focus() || (event->state & GDK_CONTROL_MASK) == 0) return false;
    // Lowering the keyval makes Ctrl+Shift+C, or a key pressed with Caps Lock on, act like Ctrl+C.
    switch (gdk_keyval_to_lower(event->keyval)) {
        case GDK_KEY_c:
            box.copy_clipboard();
            return true;
        case GDK_KEY_v:
            box.paste_clipboard();
            return true;
        case GDK_KEY_x:
            box.cut_clipboard();
            return true;
        default:
            return false;
    }
}

void AddressBar::on_icon_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data,
                                       guint info, guint) {
    const std::optional<ActivePage> page = host_.active_page();
    // With no page or an empty address the selection data stays unset, so the drop receives
    // nothing.
    if (!page || page->address.empty()) return;
    set_link_drag_data(data, info, tarn::to_utf8(page->address), page->title_utf8);
}

}  // namespace pelko
