#pragma once

#include <gtkmm.h>

#include "browser/ui/commands/BrowserEditCommands.h"
#include "browser/ui/commands/EditCommands.h"

namespace layer {
class EditCommands;
}

namespace pelko {

// The edit commands once the drawing tools exist: while a text field of the window has the
// focus (the address box, a dialog's field) they are the field's, as the browser's own
// answer gives them; otherwise the tools' commands decide, by mode (memos in a drawing mode,
// the page while browsing). `window` and `tools` must outlive this object. User-interface
// thread only.
class ToolEditCommands : public EditCommands {
public:
    ToolEditCommands(Gtk::Window& window, layer::EditCommands& tools) : window_(window), browser_(window), tools_(tools) {}
    bool enabled(EditCommand command, BrowserTab* tab) override;
    void run(EditCommand command, BrowserTab* tab) override;

private:
    bool text_field_focused() const;

    Gtk::Window& window_;
    BrowserEditCommands browser_;
    layer::EditCommands& tools_;
};

}  // namespace pelko
