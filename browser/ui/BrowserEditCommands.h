#pragma once

#include <gtkmm.h>

#include "browser/ui/EditCommands.h"

namespace pelko {

// The browser's answer to the edit commands: undo, cut, copy and paste go to the focused
// text box of the window (the address box, a dialog's field) or else to the page; delete and
// clear are the drawing tools' and stay disabled. `window` must outlive this object.
class BrowserEditCommands : public EditCommands {
public:
    explicit BrowserEditCommands(Gtk::Window& window) : window_(window) {}
    bool enabled(EditCommand command, BrowserTab* tab) override;
    void run(EditCommand command, BrowserTab* tab) override;

private:
    Gtk::Window& window_;
};

}  // namespace pelko
