#pragma once

#include <array>
#include <memory>

#include "layer/edit/DrawTool.h"
#include "layer/edit/EditMode.h"

namespace layer {

class PageLayer;

// What the program-wide edit mode needs of the application around it. UI thread only.
class EditModesHost {
public:
    virtual ~EditModesHost() = default;
    // The layer of the active tab; null when no tab is active.
    virtual PageLayer* active_layer() = 0;
    // Hands the packages with local changes to the share client.
    virtual void commit_packages() = 0;
    // The current mode changed (the mode action's state follows).
    virtual void mode_changed(EditMode mode) = 0;
};

// The edit mode of the whole program: one tool per mode, made at start and kept until exit,
// and the current one (none while browsing). Switching between tools keeps the memos as
// they are; returning to browsing hands the changed packages to the share client. Owns the
// tools. UI thread only.
class EditModes {
public:
    explicit EditModes(EditModesHost& host);
    EditModes(const EditModes&) = delete;
    EditModes& operator=(const EditModes&) = delete;

    // Installs the tool of a tool mode (not Browse).
    void set_tool(EditMode mode, std::unique_ptr<DrawTool> tool);

    EditMode mode() const { return mode_; }
    // The current tool; null while browsing.
    DrawTool* current_tool() const { return current_; }

    // The mode commands. A tool mode with no active tab changes nothing; otherwise the old
    // tool is deactivated, the new one attached to the active layer and activated, and the
    // layer redrawn. Browse is EndEditing.
    void switch_to(EditMode mode);
    // Ends the current tool (if any), makes browsing current, commits the changed packages,
    // and redraws and focuses the active layer. Also runs before navigations, new tabs and
    // tab switches.
    void EndEditing();

private:
    DrawTool* tool_of(EditMode mode) const;

    EditModesHost& host_;
    std::array<std::unique_ptr<DrawTool>, kEditModes.size()> tools_;
    EditMode mode_ = EditMode::Browse;
    DrawTool* current_ = nullptr;
};

}  // namespace layer
