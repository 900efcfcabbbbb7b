/*
 * Builds the "アドレスバーサーチ" page: one radio button per built-in engine plus "その他", all in one group.
 * Choosing a button asks the draft to switch engines, shows the template the draft then holds, and
 * lets the user edit it only for "その他". `store` copies the template text back into the draft.
 */
#include "browser/ui/prefs/SearchPage.h"

#include "browser/ui/prefs/PageWidgets.h"

namespace pelko {

using namespace page_widgets;

SearchPage::SearchPage(SettingsDraft& draft) : SettingsPage(draft), other_(group_, "その他") {
    for (std::size_t i = 0; i < kSearchEngineCount; ++i) {
        engines_[i].set_group(group_);
        engines_[i].set_label(std::string(search_engine(i).label));
        pack_start(engines_[i], Gtk::PACK_SHRINK);
    }
    pack_start(row({&other_, &template_}), Gtk::PACK_SHRINK);
    (draft.search_engine ? engines_[*draft.search_engine] : other_).set_active(true);
    template_.set_text(shown(draft.search_template));
    template_.set_sensitive(!draft.search_engine);
    for (std::size_t i = 0; i < kSearchEngineCount; ++i)
        engines_[i].signal_toggled().connect([this, i] { on_choice(i, engines_[i]); });
    other_.signal_toggled().connect([this] { on_choice(std::nullopt, other_); });
}

void SearchPage::on_choice(std::optional<std::size_t> engine, Gtk::RadioButton& button) {
    // Toggling fires both for the button that turns off and for the one that turns on; only the
    // newly active button acts.
    if (!button.get_active()) return;
    draft_.choose_search_engine(engine);
    template_.set_text(shown(draft_.search_template));
    template_.set_sensitive(!engine);
}

void SearchPage::store() { draft_.search_template = stored(template_.get_text()); }

}  // namespace pelko
