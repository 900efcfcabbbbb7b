#pragma once

#include <array>

#include "browser/prefs/SearchEngines.h"
#include "browser/ui/prefs/SettingsPage.h"

namespace pelko {

// "アドレスバーサーチ": one of the built-in search engines, or a template of one's own.
class SearchPage : public SettingsPage {
public:
    explicit SearchPage(SettingsDraft& draft);
    void store() override;

private:
    void on_choice(std::optional<std::size_t> engine, Gtk::RadioButton& button);

    Gtk::RadioButton::Group group_;
    std::array<Gtk::RadioButton, kSearchEngineCount> engines_;
    Gtk::RadioButton other_;
    Gtk::Entry template_;
};

}  // namespace pelko
