/*
 * Carries the edit menu's commands to the window's focused text widget when one has focus, and
 * otherwise to the tab's web view as a named editing command. Only delete and clear are ever
 * disabled, whatever the tab.
 */
#include "browser/ui/BrowserEditCommands.h"

#include "browser/ui/BrowserTab.h"
#include "layer/ui/PageEditingCommand.h"

namespace pelko {

bool BrowserEditCommands::enabled(EditCommand command, BrowserTab*) {
    return command != EditCommand::Delete && command != EditCommand::Clear;
}

void BrowserEditCommands::run(EditCommand command, BrowserTab* tab) {
    // While a Gtk::Editable has the focus, only cut, copy and paste act on it. Every other command
    // returns here without reaching the page.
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
            default:
                return;
        }
    }
    // A null name means the command has no page counterpart. Without a tab nothing runs either.
    if (const char* name = layer::page_editing_command(command); tab != nullptr && name != nullptr)
        webkit_web_view_execute_editing_command(tab->view().native(), name);
}

}  // namespace pelko
