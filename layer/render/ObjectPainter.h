#pragma once

#include <memory>

#include "layer/render/PaintTarget.h"
#include "layer/render/SoftBrushCache.h"
#include "layer/render/StampLibrary.h"
#include "layer/render/TextLayout.h"
#include "memo/MemoObject.h"
#include "memo/ObjectVisitor.h"

namespace layer {

// Paints one memo object onto a target: tests the object's painted bounds against the clip
// first (an object outside it costs nothing), then hands it to the renderer of its kind.
// Area effects are painted only on a target that holds the page (see PaintTarget); the tile
// renderer composes them itself. Keeps brush and font caches between calls, never a
// pointer to an object. `stamps` may be null and must outlive the painter. One thread.
class ObjectPainter : private memo::ObjectVisitor {
public:
    explicit ObjectPainter(const StampLibrary* stamps);
    ~ObjectPainter() override;
    ObjectPainter(const ObjectPainter&) = delete;
    ObjectPainter& operator=(const ObjectPainter&) = delete;

    // False when the object lies outside the clip and nothing was done.
    bool paint(const memo::MemoObject& object, const PaintTarget& target);

    TextLayout& text_layout() { return text_; }

private:
    void visit(const memo::StrokeObject& object) override;
    void visit(const memo::TextBoxObject& object) override;
    void visit(const memo::StampObject& object) override;
    void visit(const memo::PhotoObject& object) override;
    void visit(const memo::PrimitiveObject& object) override;
    void visit(const memo::EffectObject& object) override;

    const StampLibrary* stamps_;
    SoftBrushCache brushes_;
    TextLayout text_;
    const PaintTarget* target_ = nullptr;
};

}  // namespace layer
