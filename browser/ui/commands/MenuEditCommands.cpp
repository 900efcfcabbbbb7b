/*
 * Routes the menu's edit commands to the focused text field when there is one, else to the drawing
 * tools. Clear always goes to the tools, and an entry and a text view each get their own clipboard
 * calls.
 */
#include "browser/ui/commands/MenuEditCommands.h"

namespace pelko {

namespace {

void run_in_entry(Gtk::Editable& editable, EditCommand command) {
    switch (command) {
        case EditCommand::Cut:
            editable.cut_clipboard();
            return;
        case EditCommand::Copy:
            editable.copy_clipboard();
            return;
        case EditCommand::Paste:
            editable.paste_clipboard();
            return;
        case EditCommand::Delete:
            editable.delete_selection();
            return;
        // Any other command does nothing in an entry.
        default:
            return;
    }
}

void run_in_text_view(Gtk::TextView& text, EditCommand command) {
    Glib::RefPtr<Gtk::TextBuffer> buffer = text.get_buffer();
    // The CLIPBOARD selection, the one Ctrl+C and Ctrl+V use, not PRIMARY.
    Glib::RefPtr<Gtk::Clipboard> clipboard = text.get_clipboard("CLIPBOARD");
    switch (command) {
        case EditCommand::Cut:
            // Passing the view's editability means a read-only view gets the text copied but not
            // removed.
            buffer->cut_clipboard(clipboard, text.get_editable());
            return;
        case EditCommand::Copy:
            buffer->copy_clipboard(clipboard);
            return;
        case EditCommand::Paste:
            buffer->paste_clipboard(clipboard);
            return;
        case EditCommand::Delete:
            buffer->erase_selection(true, text.get_editable());
            return;
        default:
            return;
    }
}

}  // namespace

Gtk::Widget* MenuEditCommands::focused_field() const {
    // dynamic_cast of a null focus yields null, so a window without focus answers null.
    Gtk::Widget* focus = window_.get_focus();
    if (dynamic_cast<Gtk::Editable*>(focus) != nullptr || dynamic_cast<Gtk::TextView*>(focus) != nullptr)
        return focus;
    return nullptr;
}

bool MenuEditCommands::enabled(EditCommand command) {
    // With a field focused, every command but Clear is enabled, whatever the field's state.
    if (command != EditCommand::Clear && focused_field() != nullptr) return true;
    return tools_.enabled(command);
}

void MenuEditCommands::run(EditCommand command) {
    if (command != EditCommand::Clear) {
        Gtk::Widget* field = focused_field();
        if (auto* editable = dynamic_cast<Gtk::Editable*>(field)) return run_in_entry(*editable, command);
        if (auto* text = dynamic_cast<Gtk::TextView*>(field)) return run_in_text_view(*text, command);
    }
    tools_.run(command);
}

}  // namespace pelko
