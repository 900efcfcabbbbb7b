/*
 * Builds the modal dialogs that PlaceQuestions offers and hands each one to the subclass's run, so
 * the same yes/no, error and name questions work whether the application or a test answers them.
 * Each dialog is titled Pelko and is placed over the asking widget's window when that window is a
 * real top level. NameDialog lays out its note, prompt and entry, and ask_name reads the entry
 * only after an OK response.
 */
#include "browser/ui/places/PlaceQuestions.h"

namespace pelko {

namespace {

// A null widget, or one not yet inside a top-level window (the cast fails or get_is_toplevel is
// false), leaves the dialog without a parent.
void place_over(Gtk::Dialog& dialog, Gtk::Widget* near) {
    if (near == nullptr) return;
    if (auto* window = dynamic_cast<Gtk::Window*>(near->get_toplevel());
        window != nullptr && window->get_is_toplevel())
        dialog.set_transient_for(*window);
}

}  // namespace

bool PlaceQuestions::ask_yes_no(Gtk::Widget* near, const std::string& question) {
    Gtk::MessageDialog dialog(question, false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true);
    place_over(dialog, near);
    dialog.set_title("Pelko");
    dialog.add_button("はい", Gtk::RESPONSE_YES);
    dialog.add_button("いいえ", Gtk::RESPONSE_NO);
    // いいえ is the default, so pressing Enter declines rather than agrees.
    dialog.set_default_response(Gtk::RESPONSE_NO);
    return run(dialog) == Gtk::RESPONSE_YES;
}

void PlaceQuestions::show_error(Gtk::Widget* near, const std::string& message) {
    Gtk::MessageDialog dialog(message, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
    place_over(dialog, near);
    dialog.set_title("Pelko");
    run(dialog);
}

std::optional<std::string> PlaceQuestions::ask_name(Gtk::Widget* near, const std::string& title,
                                                    const std::string& note, const std::string& name) {
    NameDialog dialog(title, note, name);
    place_over(dialog, near);
    // Any response but OK counts as cancelled, including キャンセル, closing the dialog, or a runner
    // that ends it.
    if (run(dialog) != Gtk::RESPONSE_OK) return std::nullopt;
    return dialog.name();
}

NameDialog::NameDialog(const std::string& title, const std::string& note, const std::string& name)
    : Gtk::Dialog(title, true), note_(note) {
    Gtk::Box* area = get_content_area();
    area->set_spacing(8);
    area->set_border_width(10);
    note_.set_xalign(0);
    // The note is packed only when it has text, so an empty note leaves no blank line above the
    // name row.
    if (!note.empty()) area->pack_start(note_, Gtk::PACK_SHRINK);
    entry_.set_text(name);
    // Enter in the entry triggers the default response, OK, so a name can be confirmed from the
    // keyboard.
    entry_.set_activates_default(true);
    entry_.set_width_chars(40);
    row_.pack_start(prompt_, Gtk::PACK_SHRINK);
    row_.pack_start(entry_, Gtk::PACK_EXPAND_WIDGET);
    area->pack_start(row_, Gtk::PACK_SHRINK);
    add_button("OK", Gtk::RESPONSE_OK);
    add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
}

// For example, "News" gives "News は既に存在します。置き換えますか？".
std::string replace_question(const std::string& name) { return name + " は既に存在します。置き換えますか？"; }

std::string delete_question(const std::string& name) { return name + " を削除しますか？"; }

}  // namespace pelko
