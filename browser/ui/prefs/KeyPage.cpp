/*
 * Builds the "キーの割り当て" page, where the list shows each assignment in the draft as key text and
 * function name. The capture box and the function combo feed `add_entry`, and `remove` deletes the
 * selected assignment. Rows of `list_` and entries of `draft_.keys` must stay in step by position,
 * because `remove` erases both at the same index. `store` has nothing to copy, because every edit
 * reaches the draft at once.
 */
#include "browser/ui/prefs/KeyPage.h"

#include "browser/ui/prefs/PageWidgets.h"

namespace pelko {

using namespace page_widgets;

KeyPage::KeyPage(SettingsDraft& draft) : SettingsPage(draft) {
    fill_functions(function_);
    for (const KeyAssignment& k : draft.keys) {
        const std::optional<TabFunction> f = tab_function_of(k.function);
        // An unknown function id leaves the second column empty, but the row is still added so
        // that positions keep matching `draft_.keys`.
        list_.add_row({shown(k.key), f ? std::string(tab_function_name(*f)) : std::string()});
    }
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(row({&key_}), Gtk::PACK_SHRINK);
    pack_start(row({&add_, &remove_, &function_}), Gtk::PACK_SHRINK);
    add_.signal_clicked().connect(sigc::mem_fun(*this, &KeyPage::add_entry));
    remove_.signal_clicked().connect(sigc::mem_fun(*this, &KeyPage::remove));
}

void KeyPage::add_entry() {
    const std::string key = stored(key_.get_text());
    const std::optional<TabFunction> function = chosen_function(function_);
    // The draft decides what is valid, and the row is added only after the draft accepts the key,
    // so a refusal leaves the list and the draft as they were.
    if (!draft_.add_key(key, function)) {
        show_not_valid(*this);
        return;
    }
    list_.add_row({shown(key), std::string(tab_function_name(*function))});
    key_.set_text("");
}

void KeyPage::remove() {
    const std::optional<std::size_t> row = list_.selected();
    // A selection past the end of the draft list does nothing, so the list never loses a row the
    // draft still has.
    if (!row || *row >= draft_.keys.size()) return;
    draft_.keys.erase(draft_.keys.begin() + static_cast<std::ptrdiff_t>(*row));
    list_.remove_row(*row);
}

}  // namespace pelko
