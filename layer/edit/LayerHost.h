#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "layer/edit/DrawTool.h"
#include "layer/edit/MouseEvent.h"
#include "layer/edit/ObjectRef.h"
#include "layer/edit/PageLayout.h"
#include "memo/Geometry.h"

namespace memo {
class LocalMemoStore;
class TextBoxObject;
}  // namespace memo

namespace layer {

class UndoStack;

// What a tab's layer needs of the tab and the application around it. The tab implements
// it; tests implement it with plain fields. UI thread only.
class LayerHost {
public:
    virtual ~LayerHost() = default;

    // The browser's memo store; the layer uses only package_for and cached.
    virtual memo::LocalMemoStore& memo_store() = 0;
    // The program-wide current tool; null while browsing.
    virtual DrawTool* current_tool() const = 0;
    // The configured user name (Shift_JIS), for the lock rule.
    virtual std::string user_name() const = 0;
    // A millisecond tick (wraps around).
    virtual std::uint32_t tick_ms() const = 0;
    // The tab's undo stack: it lives as long as the tab, across navigations.
    virtual UndoStack& undo_stack() = 0;
    // The width of the tab's view in pixels: every change records it, with the text size,
    // as its package's page width.
    virtual std::int32_t view_width() const = 0;

    // The address of the link line of the text box under the page point, if any.
    virtual std::optional<std::string> link_at(const memo::TextBoxObject& box, memo::Point page_point) = 0;
    // Opens a followed link in the tab (Shift_JIS address).
    virtual void open_link(const std::string& address) = 0;
    virtual void focus_layer() = 0;
    // The overlay that shows the tool's feedback repaints (a client rectangle, or all).
    virtual void repaint_feedback(const std::optional<memo::Rect>& client) = 0;

    // The tab's text size (0..4) and the configured one for pages without memos.
    virtual std::uint32_t text_size() const = 0;
    virtual std::uint32_t default_text_size() const = 0;
    // Lays the page out for its memos (width lock and text size).
    virtual void apply_page_layout(const PageLayout& layout) = 0;

    // The selected object's option panel shows and edits it (panel id of its kind).
    virtual void bind_panel(int, const ObjectRef&) {}
    virtual void unbind_panel() {}

    // The selection or the memos changed: the edit commands' enable state follows.
    virtual void edit_state_changed() {}
    // The page's memos were placed anew by their anchors (some may be lost now).
    virtual void anchors_changed() {}
    // A file dropped on the page that is not a picture (a UTF-8 path, or an address): the
    // program opens it as a document.
    virtual void open_file(const std::string&) {}
    // A message with an OK button (UTF-8).
    virtual void show_message(const std::string&) {}
};

}  // namespace layer
