#pragma once

#include <webkit2/webkit2.h>

#include "layer/edit/EditCommands.h"

namespace layer {

// WebKit's editing command for an edit command the page answers itself; null for delete and
// clear, which only memos have.
inline const char* page_editing_command(EditCommand command) {
    switch (command) {
        case EditCommand::Undo:
            return WEBKIT_EDITING_COMMAND_UNDO;
        case EditCommand::Cut:
            return WEBKIT_EDITING_COMMAND_CUT;
        case EditCommand::Copy:
            return WEBKIT_EDITING_COMMAND_COPY;
        case EditCommand::Paste:
            return WEBKIT_EDITING_COMMAND_PASTE;
        case EditCommand::Delete:
        case EditCommand::Clear:
            break;
    }
    return nullptr;
}

}  // namespace layer
