#pragma once

namespace memo {

class StrokeObject;
class TextBoxObject;
class StampObject;
class PhotoObject;
class PrimitiveObject;
class EffectObject;

// Lets the annotation layer draw and edit the concrete kinds without the model knowing it.
class ObjectVisitor {
public:
    virtual ~ObjectVisitor() = default;
    virtual void visit(const StrokeObject& object) = 0;
    virtual void visit(const TextBoxObject& object) = 0;
    virtual void visit(const StampObject& object) = 0;
    virtual void visit(const PhotoObject& object) = 0;
    virtual void visit(const PrimitiveObject& object) = 0;
    virtual void visit(const EffectObject& object) = 0;
};

}  // namespace memo
