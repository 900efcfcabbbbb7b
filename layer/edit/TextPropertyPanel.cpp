/*
 * Moves font, colours, opacity and shape between a text box and the text tool's options, and
 * converts between point sizes and font heights. Load and Apply copy the same five fields, so a
 * size set here reaches a bound box through the whole font.
 */
#include "layer/edit/TextPropertyPanel.h"

#include "layer/edit/PanelValues.h"

namespace layer {

std::optional<int> TextPropertyPanel::size() const { return font_size_for_height(values.font.height); }

void TextPropertyPanel::set_size(int points) {
    values.font.height = font_height_for_size(points);
    // The width is cleared with the new height, so a width loaded from a box does not outlive a
    // size change.
    values.font.width = 0;
}

bool TextPropertyPanel::Load(const memo::MemoObject& object) {
    if (object.TypeId() != memo::kTextBox) return false;
    const auto& box = static_cast<const memo::TextBoxObject&>(object);
    values.font = box.font;
    values.text_color = box.text_color;
    values.background_color = box.background_color;
    values.opacity = box.opacity;
    values.shape = box.shape;
    return true;
}

bool TextPropertyPanel::Apply(memo::MemoObject& object) const {
    if (object.TypeId() != memo::kTextBox) return false;
    auto& box = static_cast<memo::TextBoxObject&>(object);
    box.font = values.font;
    box.text_color = values.text_color;
    box.background_color = values.background_color;
    box.opacity = values.opacity;
    box.shape = values.shape;
    return true;
}

}  // namespace layer
