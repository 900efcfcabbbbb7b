#pragma once

#include <gtkmm.h>

#include "layer/edit/PrimitivePropertyPanel.h"
#include "layer/ui/CellGrid.h"
#include "layer/ui/ColourSwatch.h"
#include "layer/ui/TransparencyBox.h"

namespace layer {

// The shape panel: border and background colour, transparency, border width and shape,
// showing the panel's values; each change goes through the panel (written into a bound
// shape with one undo record). `panel` must outlive the view. UI thread only.
class PrimitivePanelView : public Gtk::Box {
public:
    explicit PrimitivePanelView(PrimitivePropertyPanel& panel);

private:
    void repaint_and_apply();

    PrimitivePropertyPanel& panel_;
    ColourSwatch border_;
    ColourSwatch background_;
    TransparencyBox transparency_;
    CellGrid width_;
    CellGrid shape_;
};

}  // namespace layer
