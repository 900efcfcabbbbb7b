/*
 * Handles the mouse for erase mode. A left press inside a document's content area starts a drag,
 * and each press and move while dragging erases at the pointer.
 */
#include "layer/edit/EraseTool.h"

#include "layer/edit/PageLayer.h"

namespace layer {

void EraseTool::Activate() {
    services_.set_cursor(ToolCursor::Eraser);
    if (PageLayer* page = layer()) page->Focus();
}

bool EraseTool::OnLButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    services_.set_cursor(ToolCursor::Eraser);
    PageLayer* page = layer();
    if (page == nullptr) return true;
    const FrameDocument* document = page->FindDocumentAt({x, y});
    // A press on a scroll bar or outside every document returns true, which hands the event on to
    // the page.
    if (document == nullptr || !document->frame_rect.contains({x, y})) return true;
    dragging_ = true;
    erase_at(x, y, 0);
    return false;
}

bool EraseTool::OnMouseMove(std::uint32_t, std::int32_t x, std::int32_t y) {
    services_.set_cursor(ToolCursor::Eraser);
    // A move without a pressed drag is passed on as well.
    if (!dragging_) return true;
    erase_at(x, y, 0);
    return false;
}

bool EraseTool::OnLButtonUp(std::uint32_t, std::int32_t, std::int32_t) {
    services_.set_cursor(ToolCursor::Eraser);
    dragging_ = false;
    return false;
}

}  // namespace layer
