#pragma once

#include "layer/edit/BoxTool.h"
#include "memo/EffectObject.h"

namespace layer {

// The settings of the next area effect (the effect option panel edits them).
struct EffectOptions {
    std::int32_t operation = memo::EffectObject::kMosaic;
    std::int32_t area = memo::EffectObject::kRectArea;
};

// Effect mode: a drag marks an area of the page that is shown as a mosaic, through a lens,
// blurred or negated; then the program is in select mode. UI thread only.
class EffectTool : public BoxTool {
public:
    EffectTool(ToolServices& services, ObjectPainter& painter)
        : BoxTool(services, painter, Behaviour{0, false, true, ToolCursor::Select}) {}

    EffectOptions options;

protected:
    memo::BoxObject& shape() override { return template_; }
    void apply_options() override {
        template_.operation = options.operation;
        template_.area = options.area;
    }

private:
    memo::EffectObject template_;
};

}  // namespace layer
