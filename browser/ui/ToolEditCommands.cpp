/*
 * Sends each edit command either to the browser's text-field handling or to the drawing tools'
 * layer. When any Gtk::Editable has the window's focus, every command except Clear goes to
 * browser_. Otherwise the command is mapped to its layer counterpart and handed to tools_. enabled
 * and run make the same choice, so a command is run by the same receiver that reported it enabled.
 */
#include "browser/ui/ToolEditCommands.h"

#include "layer/edit/EditCommands.h"

namespace pelko {

namespace {

// Each case maps to the layer value of the same name. Clear, and any value outside the listed
// cases, falls through to layer Clear.
layer::EditCommand layer_command(EditCommand command) {
    switch (command) {
        case EditCommand::Undo:
            return layer::EditCommand::Undo;
        case EditCommand::Cut:
            return layer::EditCommand::Cut;
        case EditCommand::Copy:
            return layer::EditCommand::Copy;
        case EditCommand::Paste:
            return layer::EditCommand::Paste;
        case EditCommand::Delete:
            return layer::EditCommand::Delete;
        case EditCommand::Clear:
            break;
    }
    return layer::EditCommand::Clear;
}

}  // namespace

bool ToolEditCommands::text_field_focused() const {
    // The window may have no focus widget; a dynamic_cast of null yields null, so that case counts
    // as no text field.
    return dynamic_cast<const Gtk::Editable*>(window_.get_focus()) != nullptr;
}

bool ToolEditCommands::enabled(EditCommand command, BrowserTab* tab) {
    // Clearing the page's memos is never a text field's command.
    if (command != EditCommand::Clear && text_field_focused()) return browser_.enabled(command, tab);
    return tools_.enabled(layer_command(command));
}

void ToolEditCommands::run(EditCommand command, BrowserTab* tab) {
    if (command != EditCommand::Clear && text_field_focused()) {
        browser_.run(command, tab);
        return;
    }
    tools_.run(layer_command(command));
}

}  // namespace pelko
