#pragma once

#include "layer/edit/ToolBase.h"
#include "memo/StrokeObject.h"

namespace layer {

// The settings a new stroke takes (the freehand option panel edits them).
struct FreehandOptions {
    memo::Color color = 0x00BFFF;         // orange
    memo::Color border_color = 0x0000FF;  // red
    std::int32_t width = 6;               // 1..8
    std::uint32_t type = memo::StrokeObject::kOutlined;
    bool arrow_start = false;
    bool arrow_end = false;
};

// Freehand mode: a left drag draws a stroke through the pointer's path; with Shift held at
// the press the stroke runs straight from the press point, in the nearest of eight
// directions. A plain click makes nothing. A right drag erases the strokes it passes
// that the user may edit. The mode stays after each stroke. UI thread only.
class FreehandTool : public ToolBase {
public:
    FreehandTool(ToolServices& services, ObjectPainter& painter) : ToolBase(services, painter) {}

    FreehandOptions options;

    void DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) override;
    void Activate() override;
    void Deactivate() override;

    bool OnMouseMove(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnRButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnRButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;

    // The point of a Shift stroke: `point` projected onto the nearest of the eight
    // directions around `anchor`, each coordinate truncated toward zero.
    static memo::Point snap_to_direction(memo::Point anchor, memo::Point point);

private:
    void end_stroke();

    memo::StrokeObject template_;
    bool drawing_ = false;
    bool shift_ = false;
    memo::Point anchor_;
    memo::Point last_;
    memo::Point origin_;   // client point of page (0, 0) at the last event of the drag
    std::string address_;  // the press document's package
};

}  // namespace layer
