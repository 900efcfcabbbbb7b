#include "browser/ui/BrowserEditCommands.h"

#include "browser/ui/BrowserTab.h"

namespace pelko {

bool BrowserEditCommands::enabled(EditCommand command, BrowserTab*) {
    return command != EditCommand::Delete && command != EditCommand::Clear;
}

void BrowserEditCommands::run(EditCommand command, BrowserTab* tab) {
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
    if (tab == nullptr) return;
    const char* name = nullptr;
    switch (command) {
        case EditCommand::Undo:
            name = WEBKIT_EDITING_COMMAND_UNDO;
            break;
        case EditCommand::Cut:
            name = WEBKIT_EDITING_COMMAND_CUT;
            break;
        case EditCommand::Copy:
            name = WEBKIT_EDITING_COMMAND_COPY;
            break;
        case EditCommand::Paste:
            name = WEBKIT_EDITING_COMMAND_PASTE;
            break;
        default:
            return;
    }
    webkit_web_view_execute_editing_command(tab->view().native(), name);
}

}  // namespace pelko
