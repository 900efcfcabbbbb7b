#pragma once

#include "layer/edit/EditCommands.h"

namespace pelko {

class BrowserTab;

// The edit commands of the menu (編集 and 操作), run on the active tab (null without one):
// the memos' own commands, in the same order.
using EditCommand = layer::EditCommand;

// Who answers the edit commands. The browser's own answer (BrowserEditCommands) hands undo,
// cut, copy and paste to the focused text box or the page and has no delete or clear; the
// drawing tools install theirs (PelkoApplication::set_edit_commands), which decides per
// mode and may fall back to the browser's. User-interface thread only.
class EditCommands {
public:
    virtual ~EditCommands() = default;
    virtual bool enabled(EditCommand command, BrowserTab* tab) = 0;
    virtual void run(EditCommand command, BrowserTab* tab) = 0;
};

}  // namespace pelko
