#pragma once

#include "layer/edit/ToolBase.h"

namespace layer {

// Erase mode: a left drag deletes every object it passes that the user may edit. The
// right button does nothing (and the page's menu does not appear). UI thread only.
class EraseTool : public ToolBase {
public:
    EraseTool(ToolServices& services, ObjectPainter& painter) : ToolBase(services, painter) {}

    void DrawFeedback(cairo_t*, const FrameDocument&, const memo::Rect&) override {}
    void Activate() override;
    void Deactivate() override { dragging_ = false; }

    bool OnMouseMove(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;

private:
    bool dragging_ = false;
};

}  // namespace layer
