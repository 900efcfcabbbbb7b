#pragma once

#include <gtkmm.h>

#include <string>

#include "browser/history/AddressHistory.h"
#include "browser/ui/places/AddressSuggestions.h"

namespace pelko {

// The "開く..." dialog ("ファイルを開く"): a prompt, an address box whose list holds the 16 most
// recent addresses, newest first, with the address box's suggestions, and 参照... to choose a
// file; OK opens the text in a new tab (the caller does). The history must outlive the dialog.
// User-interface thread only.
class OpenLocationDialog : public Gtk::Dialog {
public:
    static constexpr const char kTitle[] = "ファイルを開く";

    explicit OpenLocationDialog(const AddressHistory& history);

    // The text typed or chosen (UTF-8).
    std::string text() const { return combo_.get_entry_text().raw(); }
    Gtk::Entry& entry() { return *combo_.get_entry(); }
    AddressSuggestions& suggestions() { return suggestions_; }
    Gtk::Button& browse_button() { return browse_; }

private:
    // 参照...: a file chooser whose choice goes into the address box.
    void browse();

    Gtk::Label prompt_{"開くインターネットのアドレスか、ファイルの名前を入力してください。"};
    Gtk::ComboBoxText combo_{true};
    Gtk::Button browse_{"参照..."};
    AddressSuggestions suggestions_;
};

}  // namespace pelko
