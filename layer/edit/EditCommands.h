#pragma once

#include <memory>

#include "layer/edit/DrawTool.h"
#include "layer/edit/MemoClipboard.h"
#include "layer/edit/SystemClipboard.h"
#include "layer/edit/ToolServices.h"

namespace layer {

class ObjectPainter;
class PageLayer;

// The edit commands of the tab.
enum class EditCommand { Undo, Cut, Copy, Paste, Delete, Clear };

// Shown before the memos of the page are all cleared (Yes, No).
inline constexpr char kClearQuestion[] = "現在表示されているメモを全て消去します。よろしいですか？";

// What the edit commands need of the program around them. UI thread only.
class EditCommandsHost {
public:
    virtual ~EditCommandsHost() = default;
    // The layer of the active tab; null when no tab is active.
    virtual PageLayer* active_layer() = 0;
    // The current tool; null while browsing.
    virtual DrawTool* current_tool() const = 0;
    // While browsing, undo, cut, copy and paste are the page's own.
    virtual void page_command(EditCommand command) = 0;
    virtual SystemClipboard& clipboard() = 0;
    virtual ToolServices& tool_services() = 0;
    // Where the pointer is over the active tab's page (client coordinates); nullopt when it
    // is elsewhere.
    virtual std::optional<memo::Point> pointer() const { return std::nullopt; }
};

// Undo, cut, copy, paste, delete and clear on the memos of the active tab, with the rules
// that enable them. While browsing, undo, cut, copy and paste go to the page, except that
// a paste takes a picture or a memo object as the memos do. Every change is stamped and
// recorded as the tools' are (MemoEdits); undo takes back the tab's records one by one.
//
// Paste takes, in this order: a memo object offered in our private form, a picture (a
// photo, selected), text (the page's paste while browsing; nothing in
// a tool mode), the program's memo clipboard. A pasted object is a new object of the user's
// and records no undo step; the program is in select mode afterwards. It lands in the part
// of the page the user sees: centred on the pointer when that is over the page, else on
// the middle of the view. A failing paste
// leaves "Paste Error\n" in the debug log and shows nothing.
//
// `host` and `painter` (pictures of copied objects and areas) must outlive this object.
// UI thread only.
class EditCommands {
public:
    EditCommands(EditCommandsHost& host, ObjectPainter& painter) : host_(host), painter_(painter) {}
    ~EditCommands() { *alive_ = false; }
    EditCommands(const EditCommands&) = delete;
    EditCommands& operator=(const EditCommands&) = delete;

    // The menu rules:
    //   command | browsing                                    | a tool mode
    //   copy    | enabled                                     | an object is selected or the area is not empty
    //   cut     | enabled                                     | an object is selected
    //   delete  | disabled                                    | an object is selected
    //   paste   | a picture, text or a memo object to paste   | a picture or a memo object to paste
    //   undo    | enabled                                     | the tab has something to undo
    //   clear   | enabled                                     | enabled
    // Nothing is enabled without an active tab.
    bool enabled(EditCommand command) const;
    void run(EditCommand command);

    void undo();
    void cut();
    void copy();
    void paste();
    void Delete();
    void clear();

    MemoClipboard& memo_clipboard() { return memo_; }

private:
    bool browsing() const { return host_.current_tool() == nullptr; }
    bool paste_object(PageLayer& layer, std::unique_ptr<memo::MemoObject> object);
    void copy_area(PageLayer& layer);
    tarn::RasterImage picture_of(const memo::MemoObject& object);
    // The document a paste goes to: the selected area's, else the top document.
    const FrameDocument* paste_target(PageLayer& layer) const;

    EditCommandsHost& host_;
    ObjectPainter& painter_;
    MemoClipboard memo_;
    // Cleared when this object goes, so that a late page picture finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
