#pragma once

#include "layer/edit/EffectTool.h"
#include "layer/edit/PropertyPanel.h"

namespace layer {

// The effect panel's values: the operation and the area's shape. `values` are the effect
// tool's options, which must outlive the panel. UI thread only.
class EffectPropertyPanel : public PropertyPanel {
public:
    explicit EffectPropertyPanel(EffectOptions& options) : values(options) {}
    int PanelId() const override { return 6; }

    EffectOptions& values;

protected:
    bool Load(const memo::MemoObject& object) override;
    bool Apply(memo::MemoObject& object) const override;
};

}  // namespace layer
