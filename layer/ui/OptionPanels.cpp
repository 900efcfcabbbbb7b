/*
 * Decides which option panel shows under the draw bar's mode buttons. It is either the current
 * mode's panel or a property panel bound to the selected object, and the bound panel takes
 * precedence until unbind. shown_ remembers whose panel is up, so a repeated mode_changed does not
 * rebuild the widget. Resetting shown_ to Browse makes the next show_mode_panel build a fresh one.
 * Every widget is made with new and handed to show_, which takes it.
 */
#include "layer/ui/OptionPanels.h"

#include "layer/edit/FreehandTool.h"
#include "layer/edit/StampTool.h"
#include "layer/ui/EffectPanelView.h"
#include "layer/ui/FreehandPanelView.h"
#include "layer/ui/PrimitivePanelView.h"
#include "layer/ui/StampPanelView.h"
#include "layer/ui/TextPanelView.h"

namespace layer {

OptionPanels::OptionPanels(Tools tools, const StampFolder* stamps, std::function<void(Gtk::Widget*)> show)
    : tools_(tools),
      stamps_(stamps),
      show_(std::move(show)),
      text_(tools.text),
      primitive_(tools.primitive),
      effect_(tools.effect) {}

// Only the text, primitive and effect panels have a PanelId; freehand and stamp have none, so any
// other id gives null.
PropertyPanel* OptionPanels::panel_of(int panel_id) {
    for (PropertyPanel* panel : std::initializer_list<PropertyPanel*>{&text_, &primitive_, &effect_})
        if (panel->PanelId() == panel_id) return panel;
    return nullptr;
}

void OptionPanels::mode_changed(EditMode mode) {
    mode_ = mode;
    // While an object is bound only mode_ is recorded; the mode's panel shows at unbind.
    if (bound_ != nullptr) return;
    show_mode_panel();
}

void OptionPanels::show_mode_panel() {
    // A mode whose panel is already up keeps its widget, so the tool's option widgets are not
    // rebuilt on a repeated notice.
    if (shown_ == mode_) return;
    shown_ = mode_;
    if (!show_) return;
    switch (mode_) {
        case EditMode::Freehand:
            show_(new FreehandPanelView(tools_.freehand.options));
            return;
        case EditMode::Stamp:
            show_(new StampPanelView(tools_.stamp.options, stamps_));
            return;
        case EditMode::Text:
            show_(new TextPanelView(text_));
            return;
        case EditMode::Primitive:
            show_(new PrimitivePanelView(primitive_));
            return;
        case EditMode::Effect:
            show_(new EffectPanelView(effect_));
            return;
        default:
            show_(nullptr);
            return;
    }
}

void OptionPanels::bind(int panel_id, PageLayer& layer, const ObjectRef& object) {
    if (bound_ != nullptr) bound_->Detach();
    bound_ = nullptr;
    PropertyPanel* panel = panel_of(panel_id);
    // An unknown id or a refused Attach leaves nothing bound, because the earlier binding was
    // already detached above.
    if (panel == nullptr || !panel->Attach(layer, object)) return;
    bound_ = panel;
    // A bound object's panel is not its mode's: the mode's shows again at unbinding.
    shown_ = EditMode::Browse;
    if (!show_) return;
    if (panel == &text_)
        show_(new TextPanelView(text_));
    else if (panel == &primitive_)
        show_(new PrimitivePanelView(primitive_));
    else
        show_(new EffectPanelView(effect_));
}

void OptionPanels::unbind() {
    if (bound_ == nullptr) return;
    bound_->Detach();
    bound_ = nullptr;
    shown_ = EditMode::Browse;
    // In browse mode the widget is cleared directly, since show_mode_panel would see shown_
    // already equal to mode_ and do nothing.
    if (mode_ == EditMode::Browse) {
        if (show_) show_(nullptr);
        return;
    }
    show_mode_panel();
}

}  // namespace layer
