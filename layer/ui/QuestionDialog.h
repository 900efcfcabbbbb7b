#pragma once

#include <gtkmm/messagedialog.h>

#include <string>

namespace layer {

// A yes/no question in Pelko's own words (はい / いいえ), whatever language the desktop runs
// in: the toolkit's stock buttons would follow the locale. Answers RESPONSE_YES or
// RESPONSE_NO (or a close); `default_response` is what Enter answers. The layer's questions
// and the application's are these. UI thread only.
class QuestionDialog : public Gtk::MessageDialog {
public:
    QuestionDialog(Gtk::Window* parent, const std::string& question, const std::string& title = "Pelko",
                   Gtk::MessageType type = Gtk::MESSAGE_QUESTION, int default_response = Gtk::RESPONSE_YES);
};

}  // namespace layer
