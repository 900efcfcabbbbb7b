#pragma once

#include <memory>
#include <optional>

#include "layer/edit/ObjectRef.h"
#include "memo/MemoObject.h"

namespace layer {

class PageLayer;

// The values of one option panel (text, shape or effect) and its binding. The values are
// the tool's options: they are what the tool's next object takes, so a tool's template is
// always bound. Selecting an object of the panel's kind binds the object as well: its values
// are loaded into the panel (no undo record: selecting changes nothing), and while it is
// bound each change made in the panel is written into it at once, preceded by one Modified
// undo record, and its tiles repainted. The panel's values stay when the object is unbound.
//
// Objects are named, never held: the object is looked up again at each change and a
// binding whose object or layer went is dropped. UI thread only.
class PropertyPanel {
public:
    virtual ~PropertyPanel() = default;

    // The panel id of the kinds it edits (2 text, 5 shape, 6 effect).
    virtual int PanelId() const = 0;

    // Binds the object selected in `layer` when it is of the panel's kind (true) and loads
    // its values; otherwise nothing changes (false).
    bool Attach(PageLayer& layer, const ObjectRef& object);
    // Unbinds the object; the values stay.
    void Detach();
    // The bound object, looked up now; null when none is bound or it went.
    memo::MemoObject* bound_object() const;
    bool bound() const { return bound_.has_value(); }

    // A value of the panel was changed by the user. Bound to an object the user may edit:
    // one Modified undo record, the values written into the object, its tiles repainted.
    void Changed();

protected:
    // Copies the object's values into the panel; false (nothing loaded) for another kind.
    virtual bool Load(const memo::MemoObject& object) = 0;
    // Copies the panel's values into the object; false (nothing changed) for another kind.
    virtual bool Apply(memo::MemoObject& object) const = 0;

private:
    PageLayer* layer() const;

    PageLayer* layer_ = nullptr;
    std::weak_ptr<const bool> layer_alive_;
    std::optional<ObjectRef> bound_;
};

}  // namespace layer
