#pragma once

#include "browser/ui/prefs/SettingsPage.h"

namespace pelko {

// "表示": whether the memo layer is drawn double-buffered.
class DisplayPage : public SettingsPage {
public:
    explicit DisplayPage(SettingsDraft& draft);
    void store() override { draft_.double_buffer = double_buffer_.get_active(); }

private:
    Gtk::CheckButton double_buffer_{"ダブルバッファリングを使用する(CSSのFilterには未対応です)"};
};

}  // namespace pelko
