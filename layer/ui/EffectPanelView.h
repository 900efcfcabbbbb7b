#pragma once

#include <gtkmm.h>

#include "layer/edit/EffectPropertyPanel.h"
#include "layer/ui/CellGrid.h"

namespace layer {

// The effect panel ("領域効果"): the operation and the area's shape, showing the panel's
// values; each change goes through the panel (written into a bound effect with one undo
// record). `panel` must outlive the view. UI thread only.
class EffectPanelView : public Gtk::Box {
public:
    explicit EffectPanelView(EffectPropertyPanel& panel);

private:
    EffectPropertyPanel& panel_;
    Gtk::ComboBoxText operation_;
    CellGrid shape_;
    bool loading_ = true;
};

}  // namespace layer
