/*
 * Binds a panel to one object by its reference and writes the panel's values into it on each
 * change. The layer is kept as a raw pointer guarded by a weak liveness token, and every use goes
 * through layer(), which gives null once the layer is gone.
 */
#include "layer/edit/PropertyPanel.h"

#include "layer/edit/LockRule.h"
#include "layer/edit/PageLayer.h"

namespace layer {

PageLayer* PropertyPanel::layer() const { return layer_alive_.expired() ? nullptr : layer_; }

bool PropertyPanel::Attach(PageLayer& layer, const ObjectRef& ref) {
    const memo::MemoObject* object = layer.find_object(ref);
    // A failed lookup, another panel id or a refused load returns false before any field is set,
    // so the earlier binding stays.
    if (object == nullptr || object->PanelId() != PanelId() || !Load(*object)) return false;
    layer_ = &layer;
    layer_alive_ = layer.liveness();
    bound_ = ref;
    return true;
}

void PropertyPanel::Detach() {
    bound_.reset();
    layer_ = nullptr;
    layer_alive_.reset();
}

memo::MemoObject* PropertyPanel::bound_object() const {
    PageLayer* page = layer();
    return page != nullptr && bound_ ? page->find_object(*bound_) : nullptr;
}

void PropertyPanel::Changed() {
    if (!bound_) return;
    PageLayer* page = layer();
    memo::MemoObject* object = bound_object();
    if (object == nullptr) {
        Detach();
        return;
    }
    // page is not null here, since bound_object only finds an object through a live layer.
    if (!may_edit(*object, page->user_name())) return;
    const ObjectRef ref = *bound_;
    // The undo record is noted before Apply so it holds the old values; when noting fails nothing
    // is written.
    if (!page->edits().NoteModification(ref)) return;
    // The record above holds the object as it was; the store may not have moved it since.
    if (memo::MemoObject* current = page->find_object(ref)) Apply(*current);
    page->object_changed(ref);
}

}  // namespace layer
