#pragma once

#include <gtkmm/messagedialog.h>

#include <string>

namespace pelko {

// A yes/no question in Pelko's own words (はい / いいえ), whatever language the desktop runs
// in: the toolkit's stock buttons would follow the locale. Answers RESPONSE_YES or
// RESPONSE_NO (or a close). UI thread only.
class QuestionDialog : public Gtk::MessageDialog {
public:
    QuestionDialog(Gtk::Window* parent, const std::string& question, const std::string& title,
                   Gtk::MessageType type = Gtk::MESSAGE_QUESTION);
};

}  // namespace pelko
