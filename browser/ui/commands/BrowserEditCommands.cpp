/*
 * Sends each edit command to whatever holds the window's focus: an editable entry first, then a
 * text view, and only when neither has it does the command go to the active tab's web view as a
 * named editing command. `enabled` follows the same split for delete, which exists only in a text
 * field, and keeps clear off.
 */
#include "browser/ui/commands/BrowserEditCommands.h"

#include "browser/ui/BrowserTab.h"
#include "layer/ui/PageEditingCommand.h"

namespace pelko {

// Both kinds are checked because a text view is not an editable; a window with no focus fails both
// casts and gives false.
bool BrowserEditCommands::text_field_focused(const Gtk::Window& window) {
    const Gtk::Widget* focus = window.get_focus();
    return dynamic_cast<const Gtk::Editable*>(focus) != nullptr || dynamic_cast<const Gtk::TextView*>(focus) != nullptr;
}

// Every command except clear and delete is enabled whatever the focus and tab, so `run` may get
// undo with no tab and then does nothing.
bool BrowserEditCommands::enabled(EditCommand command, BrowserTab*) {
    // A text field deletes its selection; the page has no such command.
    if (command == EditCommand::Delete) return text_field_focused(window_);
    return command != EditCommand::Clear;
}

void BrowserEditCommands::run(EditCommand command, BrowserTab* tab) {
    // Every case returns, default too: undo in a focused entry stops here and never reaches the
    // page.
    if (auto* editable = dynamic_cast<Gtk::Editable*>(window_.get_focus())) {
        switch (command) {
            case EditCommand::Cut:
                editable->cut_clipboard();
                return;
            case EditCommand::Copy:
                editable->copy_clipboard();
                return;
            case EditCommand::Paste:
                editable->paste_clipboard();
                return;
            case EditCommand::Delete:
                editable->delete_selection();
                return;
            default:
                return;
        }
    }
    // The text box being typed into over a page, like any text field.
    if (auto* text = dynamic_cast<Gtk::TextView*>(window_.get_focus())) {
        Glib::RefPtr<Gtk::TextBuffer> buffer = text->get_buffer();
        Glib::RefPtr<Gtk::Clipboard> clipboard = text->get_clipboard("CLIPBOARD");
        switch (command) {
            case EditCommand::Cut:
                // The view's editable flag is passed on, so a read-only view can still copy but
                // cannot cut or erase its text.
                buffer->cut_clipboard(clipboard, text->get_editable());
                return;
            case EditCommand::Copy:
                buffer->copy_clipboard(clipboard);
                return;
            case EditCommand::Paste:
                buffer->paste_clipboard(clipboard);
                return;
            case EditCommand::Delete:
                buffer->erase_selection(true, text->get_editable());
                return;
            default:
                return;
        }
    }
    // A command with no page counterpart (null name) or no active tab is dropped without a
    // message.
    if (const char* name = layer::page_editing_command(command); tab != nullptr && name != nullptr)
        webkit_web_view_execute_editing_command(tab->view().native(), name);
}

}  // namespace pelko
