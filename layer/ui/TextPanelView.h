#pragma once

#include <gtkmm.h>

#include "layer/edit/TextPropertyPanel.h"
#include "layer/ui/CellGrid.h"
#include "layer/ui/ColourSwatch.h"
#include "layer/ui/TransparencyBox.h"

namespace layer {

// The text panel: font face and size, text and background colour, transparency and the
// box's shape, showing the panel's values; each change goes through the panel (written
// into a bound text box with one undo record). `panel` must outlive the view. UI thread only.
class TextPanelView : public Gtk::Box {
public:
    explicit TextPanelView(TextPropertyPanel& panel);

private:
    void changed();

    TextPropertyPanel& panel_;
    Gtk::ComboBoxText face_;
    Gtk::ComboBoxText size_;
    ColourSwatch text_colour_;
    ColourSwatch background_;
    TransparencyBox transparency_;
    CellGrid shape_;
    // GTK reports programmatic selections as changes too: none while values are shown.
    bool loading_ = true;
};

}  // namespace layer
