#pragma once

#include "layer/edit/PrimitiveTool.h"
#include "layer/edit/PropertyPanel.h"

namespace layer {

// The shape panel's values: border and background colour, transparency, border width and
// shape. `values` are the shape tool's options, which must outlive the panel. UI thread only.
class PrimitivePropertyPanel : public PropertyPanel {
public:
    explicit PrimitivePropertyPanel(PrimitiveOptions& options) : values(options) {}
    int PanelId() const override { return 5; }

    PrimitiveOptions& values;

protected:
    bool Load(const memo::MemoObject& object) override;
    bool Apply(memo::MemoObject& object) const override;
};

}  // namespace layer
