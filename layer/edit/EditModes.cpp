/*
 * Keeps one tool slot per mode, indexed by the enum's position, and switches the current tool.
 * Entering a tool mode deactivates the old tool before the new one is attached and activated.
 * Returning to browsing commits packages and tells the host only when the mode really changed.
 */
#include "layer/edit/EditModes.h"

#include "layer/edit/PageLayer.h"

namespace layer {

EditModes::EditModes(EditModesHost& host) : host_(host) {}

void EditModes::set_tool(EditMode mode, std::unique_ptr<DrawTool> tool) {
    // Browse has no tool, so its slot stays empty.
    if (mode == EditMode::Browse) return;
    tools_[static_cast<std::size_t>(mode)] = std::move(tool);
}

DrawTool* EditModes::tool_of(EditMode mode) const { return tools_[static_cast<std::size_t>(mode)].get(); }

void EditModes::switch_to(EditMode mode) {
    if (mode == EditMode::Browse) {
        EndEditing();
        return;
    }
    PageLayer* layer = host_.active_layer();
    DrawTool* tool = tool_of(mode);
    // Without an active tab or an installed tool, the mode and the current tool stay as they were.
    if (layer == nullptr || tool == nullptr) return;
    if (current_ != nullptr) current_->Deactivate();
    current_ = tool;
    mode_ = mode;
    tool->Attach(layer);
    tool->Activate();
    layer->Redraw();
    host_.mode_changed(mode_);
}

void EditModes::EndEditing() {
    if (current_ != nullptr) current_->Deactivate();
    const bool changed = mode_ != EditMode::Browse;
    current_ = nullptr;
    mode_ = EditMode::Browse;
    host_.commit_packages();
    if (PageLayer* layer = host_.active_layer()) {
        layer->Redraw();
        layer->Focus();
    }
    if (changed) host_.mode_changed(mode_);
}

}  // namespace layer
