/*
 * Shared builders for the settings pages. Labels and rows are created with `make_managed`, so the
 * container they are packed into owns them. The function combo is filled in `TabFunction` id
 * order, which makes its row number the function id. `shown` and `stored` convert between the
 * draft's Shift_JIS and the widgets' UTF-8.
 */
#include "browser/ui/prefs/PageWidgets.h"

#include "browser/prefs/SettingsDraft.h"
#include "foundation/util/ShiftJis.h"

namespace pelko::page_widgets {

Gtk::Label& note(const std::string& text) {
    Gtk::Label& note = label(text);
    note.set_line_wrap(true);
    return note;
}

Gtk::Label& label(const std::string& text) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    return *label;
}

Gtk::Box& row(std::initializer_list<Gtk::Widget*> widgets, std::size_t expand) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    // The default of -1 and any index that is too large both fall back to the last widget; with
    // three widgets and `expand` 7, widget 2 expands.
    if (expand >= widgets.size()) expand = widgets.size() - 1;
    std::size_t i = 0;
    for (Gtk::Widget* widget : widgets)
        box->pack_start(*widget, i++ == expand ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
    return *box;
}

void fill_functions(Gtk::ComboBoxText& combo, std::int32_t id) {
    for (std::int32_t i = 0; i < kTabFunctionCount; ++i)
        combo.append(std::string(tab_function_name(static_cast<TabFunction>(i))));
    // Row i holds function i, so an id doubles as a row number; an unknown id sets -1, which
    // leaves nothing selected.
    combo.set_active(tab_function_of(id) ? id : -1);
}

std::optional<TabFunction> chosen_function(const Gtk::ComboBoxText& combo) {
    // The active row number is read as a function id, in the order `fill_functions` appended the
    // names.
    return tab_function_of(combo.get_active_row_number());
}

void show_not_valid(Gtk::Widget& from) {
    Gtk::MessageDialog message(std::string(SettingsDraft::kNotValidMessage), false, Gtk::MESSAGE_WARNING,
                               Gtk::BUTTONS_OK, true);
    // The dialog gets a parent only when the top-level widget really is a window; otherwise it
    // stands alone.
    if (auto* window = dynamic_cast<Gtk::Window*>(from.get_toplevel())) message.set_transient_for(*window);
    message.set_title("Pelko");
    // The message is modal, and `run` returns only after it is answered.
    message.run();
}

std::string shown(const std::string& sjis) { return tarn::to_utf8(sjis); }
std::string stored(const Glib::ustring& utf8) { return tarn::to_sjis(utf8.raw()); }

}  // namespace pelko::page_widgets
