#pragma once

#include <gtkmm.h>

#include "browser/ui/commands/EditCommands.h"

namespace pelko {

// The browser's answer to the edit commands: cut, copy, paste and delete go to the focused
// text field of the window (the address box, a dialog's field, the text box being typed
// over a page), undo, cut, copy and paste else to the page; clear is the drawing tools' and
// stays disabled, as delete does without a text field. `window` must outlive this object.
class BrowserEditCommands : public EditCommands {
public:
    explicit BrowserEditCommands(Gtk::Window& window) : window_(window) {}
    bool enabled(EditCommand command, BrowserTab* tab) override;
    void run(EditCommand command, BrowserTab* tab) override;
    // Whether a text field of the window has the focus: an entry or a text view.
    static bool text_field_focused(const Gtk::Window& window);

private:
    Gtk::Window& window_;
};

}  // namespace pelko
