#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

namespace pelko {

// "インスタントメッセージの送信": the recipient (a user of the list, or typed) and the text.
// Texts in and out are Shift_JIS. UI thread only.
class SendMessageDialog : public Gtk::Dialog {
public:
    SendMessageDialog(Gtk::Window* parent, const std::vector<std::string>& users, const std::string& recipient);

    std::string recipient() const;
    std::string text() const;

private:
    Gtk::ComboBoxText recipient_{true};
    Gtk::TextView text_;
};

}  // namespace pelko
