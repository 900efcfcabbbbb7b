/*
 * Sends edit commands to the browser's field handling while a text field of the window has the
 * focus, and to the drawing tools otherwise; Clear always goes to the tools.
 */
#include "browser/ui/commands/ToolEditCommands.h"

#include "layer/edit/EditCommands.h"

namespace pelko {

bool ToolEditCommands::text_field_focused() const { return BrowserEditCommands::text_field_focused(window_); }

bool ToolEditCommands::enabled(EditCommand command, BrowserTab* tab) {
    // Clearing the page's memos is never a text field's command.
    if (command != EditCommand::Clear && text_field_focused()) return browser_.enabled(command, tab);
    return tools_.enabled(command);
}

void ToolEditCommands::run(EditCommand command, BrowserTab* tab) {
    if (command != EditCommand::Clear && text_field_focused()) {
        browser_.run(command, tab);
        return;
    }
    tools_.run(command);
}

}  // namespace pelko
