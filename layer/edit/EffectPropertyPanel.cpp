/*
 * Copies an effect object's operation and area shape into the shared effect options, and copies
 * them back.
 */
#include "layer/edit/EffectPropertyPanel.h"

namespace layer {

bool EffectPropertyPanel::Load(const memo::MemoObject& object) {
    // Any other kind of object is refused with false, so the downcast below only ever sees an
    // effect.
    if (object.TypeId() != memo::kEffect) return false;
    const auto& effect = static_cast<const memo::EffectObject&>(object);
    values.operation = effect.operation;
    values.area = effect.area;
    return true;
}

bool EffectPropertyPanel::Apply(memo::MemoObject& object) const {
    if (object.TypeId() != memo::kEffect) return false;
    auto& effect = static_cast<memo::EffectObject&>(object);
    effect.operation = values.operation;
    effect.area = values.area;
    return true;
}

}  // namespace layer
