/*
 * Moves the five shape settings (shape, width, line and fill colour, opacity) between a primitive
 * object and the shape tool's options that the panel references, so loading a shape also sets what
 * the tool draws next.
 */
#include "layer/edit/PrimitivePropertyPanel.h"

namespace layer {

// Any object not of kind kPrimitive is refused and the options stay as they were.
bool PrimitivePropertyPanel::Load(const memo::MemoObject& object) {
    if (object.TypeId() != memo::kPrimitive) return false;
    const auto& shape = static_cast<const memo::PrimitiveObject&>(object);
    values.shape = shape.shape;
    values.width = shape.width;
    values.line_color = shape.line_color;
    values.fill_color = shape.fill_color;
    values.opacity = shape.opacity;
    return true;
}

bool PrimitivePropertyPanel::Apply(memo::MemoObject& object) const {
    if (object.TypeId() != memo::kPrimitive) return false;
    auto& shape = static_cast<memo::PrimitiveObject&>(object);
    shape.shape = values.shape;
    shape.width = values.width;
    shape.line_color = values.line_color;
    shape.fill_color = values.fill_color;
    shape.opacity = values.opacity;
    return true;
}

}  // namespace layer
