/*
 * Builds a modal message dialog with no stock buttons, then adds its own yes and no buttons and
 * the default answer.
 */
#include "layer/ui/QuestionDialog.h"

namespace layer {

QuestionDialog::QuestionDialog(Gtk::Window* parent, const std::string& question, const std::string& title,
                               Gtk::MessageType type, int default_response)
    : Gtk::MessageDialog(question, false, type, Gtk::BUTTONS_NONE, true) {
    // With no parent the dialog is tied to no window.
    if (parent != nullptr) set_transient_for(*parent);
    set_title(title);
    add_button("はい", Gtk::RESPONSE_YES);
    add_button("いいえ", Gtk::RESPONSE_NO);
    set_default_response(default_response);
}

}  // namespace layer
