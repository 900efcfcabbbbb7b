#pragma once

#include "layer/edit/BoxTool.h"
#include "memo/PrimitiveObject.h"

namespace layer {

// The settings of the next shape (the primitive option panel edits them).
struct PrimitiveOptions {
    std::uint32_t shape = memo::PrimitiveObject::kRectangle;
    std::int32_t width = 1;  // 1..8
    memo::Color line_color = 0x000000;
    memo::Color fill_color = 0xC8FFC8;
    std::uint8_t opacity = 218;
};

// Shape mode: a drag makes a rectangle, ellipse, rounded rectangle or brace (square while
// Shift is held), then the program is in select mode. UI thread only.
class PrimitiveTool : public BoxTool {
public:
    PrimitiveTool(ToolServices& services, ObjectPainter& painter)
        : BoxTool(services, painter, Behaviour{1, true, true, ToolCursor::Select}) {}

    PrimitiveOptions options;
    const memo::PrimitiveObject& shape_in_progress() const { return template_; }

protected:
    memo::BoxObject& shape() override { return template_; }
    void apply_options() override {
        template_.shape = options.shape;
        template_.width = options.width;
        template_.line_color = options.line_color;
        template_.fill_color = options.fill_color;
        template_.opacity = options.opacity;
    }

private:
    memo::PrimitiveObject template_;
};

}  // namespace layer
