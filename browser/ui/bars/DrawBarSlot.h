#pragma once

#include <gtkmm.h>

namespace pelko {

// The draw bar docked at the right: the buttons of the edit modes (the "mode" action), the
// clear command and the floating toggle ("float-draw-bar"), three to a row so that the
// option panel under them keeps most of the bar's height, and the place where the current
// mode's option panel goes (`set_panel`, filled by the drawing tools). User-interface
// thread only.
class DrawBarSlot : public Gtk::Box {
public:
    DrawBarSlot();

    // Shows a panel under the buttons (managed by the slot), replacing the one shown.
    void set_panel(Gtk::Widget* panel);

private:
    Gtk::FlowBox buttons_;
    Gtk::Box panel_area_;
};

}  // namespace pelko
