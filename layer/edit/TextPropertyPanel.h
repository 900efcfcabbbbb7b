#pragma once

#include "layer/edit/PropertyPanel.h"
#include "layer/edit/TextTool.h"

namespace layer {

// The text panel's values: font, colours, transparency and shape of text boxes. `values`
// are the text tool's options, which must outlive the panel. UI thread only.
class TextPropertyPanel : public PropertyPanel {
public:
    explicit TextPropertyPanel(TextOptions& options) : values(options) {}
    int PanelId() const override { return 2; }

    TextOptions& values;

    // The point size the font height stands for, when it is one of the offered sizes.
    std::optional<int> size() const;
    // Sets the size: the font height becomes −⌊size / 0.75⌋.
    void set_size(int points);

protected:
    bool Load(const memo::MemoObject& object) override;
    bool Apply(memo::MemoObject& object) const override;
};

}  // namespace layer
