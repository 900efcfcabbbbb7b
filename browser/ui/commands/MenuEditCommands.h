#pragma once

#include <gtkmm.h>

#include "layer/edit/EditCommands.h"

namespace pelko {

using EditCommand = layer::EditCommand;

// Who answers the menu's edit commands (編集 and 操作: undo, cut, copy, paste, delete, clear).
// While a text field of the window has the focus (the address box, a dialog's field, the
// text box being typed over a page) cut, copy, paste and delete are the field's; otherwise
// the drawing tools decide by mode: the memos' commands in a drawing mode, the page's while
// browsing. Clearing the page's memos is never a field's command. `window` and `tools` must
// outlive this object. User-interface thread only.
class MenuEditCommands {
public:
    MenuEditCommands(Gtk::Window& window, layer::EditCommands& tools) : window_(window), tools_(tools) {}
    bool enabled(EditCommand command);
    void run(EditCommand command);

private:
    // The focused widget when it is a text field (an entry or a text view), else null.
    Gtk::Widget* focused_field() const;

    Gtk::Window& window_;
    layer::EditCommands& tools_;
};

}  // namespace pelko
