#pragma once

#include "layer/edit/DrawTool.h"

namespace layer {

// The tool of a mode whose drawing does not exist yet: it takes the mouse over the page's
// content like every creating tool (a left press outside a document's frame rectangle and
// the middle button go on to the page) and creates nothing. UI thread only.
class IdleTool : public DrawTool {
public:
    void DrawFeedback(cairo_t*, const memo::Rect&, memo::Point) override {}
    void Activate() override {}
    void Deactivate() override {}
    void Attach(PageLayer* layer) override { layer_ = layer; }
    void Delete() override {}

    bool OnMouseMove(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonUp(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnRButtonDown(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnRButtonUp(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnMButtonDown(std::uint32_t, std::int32_t, std::int32_t) override { return true; }
    bool OnMButtonUp(std::uint32_t, std::int32_t, std::int32_t) override { return true; }

private:
    PageLayer* layer_ = nullptr;
};

}  // namespace layer
