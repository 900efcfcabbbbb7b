#pragma once

#include <gtkmm.h>

#include <memory>

#include "layer/edit/EditCommands.h"
#include "layer/edit/EditModes.h"
#include "layer/edit/ToolServices.h"
#include "layer/ui/GtkSystemClipboard.h"
#include "layer/ui/OptionPanels.h"

namespace layer {

class FreehandTool;
class ObjectPainter;
class StampFolder;
class StampTool;
class TabLayer;
class TextEditor;

// What the tools need of the application: the active tab's layer widget and its modal
// dialogs. UI thread only.
class LayerToolsHost {
public:
    virtual ~LayerToolsHost() = default;
    // The layer widget of the active tab; null when no tab is active.
    virtual TabLayer* active_tab_layer() = 0;
    // Runs a modal dialog (one that a closing program can cancel); answers its response.
    virtual int run_dialog(Gtk::Dialog& dialog) = 0;
    virtual Gtk::Window* dialog_parent() = 0;
    // The enable state of the edit commands may have changed (selection, mode, clipboard).
    virtual void edit_commands_changed() = 0;
};

// The drawing tools as the program runs them: makes the seven tools (installed into the
// program's EditModes), the edit commands and the clipboard, and serves the tools with the
// pointer, the text editor over the active tab and the message boxes. The program runs the
// edit commands (`commands`) from its actions "app.undo", "app.cut", "app.copy",
// "app.paste", "app.delete" and "app.clear-memos" and is told when their enable state may
// have changed. Those actions carry no accelerators: the keys (Ctrl+Z, Alt+Backspace,
// Ctrl+X, Shift+Delete, Ctrl+C, Ctrl+Insert, Ctrl+V, Shift+Insert, Delete) are the layer's
// own while it has the focus, so a Delete typed in the address box never deletes a memo.
//
// `host`, `modes`, `painter` and `stamps` (may be null) must outlive this object.
// UI thread only.
class LayerTools : private ToolServices, private EditCommandsHost {
public:
    LayerTools(LayerToolsHost& host, EditModes& modes, ObjectPainter& painter, const StampFolder* stamps);
    ~LayerTools() override;
    LayerTools(const LayerTools&) = delete;
    LayerTools& operator=(const LayerTools&) = delete;

    // Tells the host that the enable state of the edit commands may have changed.
    void refresh() { host_.edit_commands_changed(); }

    EditCommands& commands() { return commands_; }
    // The draw bar's option panels over the tools' options.
    OptionPanels& panels() { return *panels_; }

private:
    // ToolServices
    void switch_mode(EditMode mode) override;
    void set_cursor(ToolCursor cursor) override;
    void edit_text(const TextEditRequest& request, std::function<void(std::optional<std::string>)> done) override;
    void finish_text_edit() override;
    void show_message(const std::string& text) override;
    bool ask_yes_no(const std::string& text) override;
    void object_menu(const ObjectRef& object) override;

    // Opens the properties of the object and applies the lock on OK, when the object is
    // still there.
    void show_properties(const ObjectRef& object);

    // EditCommandsHost
    PageLayer* active_layer() override;
    DrawTool* current_tool() const override { return modes_.current_tool(); }
    void page_command(EditCommand command) override;
    SystemClipboard& clipboard() override { return clipboard_; }
    ToolServices& tool_services() override { return *this; }
    std::optional<memo::Point> pointer() const override;

    LayerToolsHost& host_;
    EditModes& modes_;
    GtkSystemClipboard clipboard_;
    EditCommands commands_;
    std::unique_ptr<OptionPanels> panels_;
    // The editor that is open, wherever its tab went since.
    TextEditor* editing_ = nullptr;
    // The select mode's object menu last shown. It names its object by reference only, so
    // it may outlive the object; it is replaced by the next one.
    std::unique_ptr<Gtk::Menu> object_menu_;
};

}  // namespace layer
