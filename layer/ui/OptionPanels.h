#pragma once

#include <gtkmm.h>

#include <functional>

#include "layer/edit/EditMode.h"
#include "layer/edit/EffectPropertyPanel.h"
#include "layer/edit/PrimitivePropertyPanel.h"
#include "layer/edit/TextPropertyPanel.h"

namespace layer {

class FreehandTool;
class PageLayer;
class StampFolder;
class StampTool;

// The option panels of the draw bar: which one shows under the mode buttons, and what it is
// bound to. A mode's own panel shows while its tool is current (freehand, stamp, text,
// shape, effect: the tool's options); selecting an object of a kind with a panel shows that
// panel bound to the object, and clearing the selection goes back to the mode's panel (or
// none). A panel's widget is made anew each time it shows, from the values kept here for
// the whole run. `show` puts a widget (or none: null) under the buttons and takes it.
// The tools and `stamps` (may be null) must outlive this object. UI thread only.
class OptionPanels {
public:
    struct Tools {
        FreehandTool& freehand;
        StampTool& stamp;
        TextOptions& text;
        PrimitiveOptions& primitive;
        EffectOptions& effect;
    };

    OptionPanels(Tools tools, const StampFolder* stamps, std::function<void(Gtk::Widget*)> show);

    void set_show(std::function<void(Gtk::Widget*)> show) { show_ = std::move(show); }
    // The program's mode changed: its panel shows (none for browse, select and erase).
    void mode_changed(EditMode mode);
    // An object was selected in `layer`: the panel of its kind (`panel_id`) binds it and shows.
    void bind(int panel_id, PageLayer& layer, const ObjectRef& object);
    // The selection was cleared: the mode's panel shows again.
    void unbind();

    TextPropertyPanel& text() { return text_; }
    PrimitivePropertyPanel& primitive() { return primitive_; }
    EffectPropertyPanel& effect() { return effect_; }

private:
    PropertyPanel* panel_of(int panel_id);
    void show_mode_panel();

    Tools tools_;
    const StampFolder* stamps_;
    std::function<void(Gtk::Widget*)> show_;
    TextPropertyPanel text_;
    PrimitivePropertyPanel primitive_;
    EffectPropertyPanel effect_;
    EditMode mode_ = EditMode::Browse;
    PropertyPanel* bound_ = nullptr;
    // The mode whose panel shows now (Browse: none or a bound object's).
    EditMode shown_ = EditMode::Browse;
};

}  // namespace layer
