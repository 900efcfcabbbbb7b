/*
 * Builds a modal message dialog, optionally transient for a parent, whose only answers are fixed
 * yes and no buttons.
 */
#include "browser/ui/QuestionDialog.h"

namespace pelko {

QuestionDialog::QuestionDialog(Gtk::Window* parent, const std::string& question, const std::string& title,
                               Gtk::MessageType type)
    : Gtk::MessageDialog(question, false, type, Gtk::BUTTONS_NONE, true) {
    if (parent != nullptr) set_transient_for(*parent);
    set_title(title);
    add_button("はい", Gtk::RESPONSE_YES);
    add_button("いいえ", Gtk::RESPONSE_NO);
    // Pressing Enter answers yes.
    set_default_response(Gtk::RESPONSE_YES);
}

}  // namespace pelko
