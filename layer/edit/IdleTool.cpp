#include "layer/edit/IdleTool.h"

#include "layer/edit/PageLayer.h"

namespace layer {

bool IdleTool::OnLButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    if (layer_ == nullptr) return true;
    const FrameDocument* document = layer_->FindDocumentAt({x, y});
    // A scroll bar or the space outside the content belongs to the page.
    return document == nullptr || !document->frame_rect.contains({x, y});
}

}  // namespace layer
