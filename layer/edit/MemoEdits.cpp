#include "layer/edit/MemoEdits.h"

#include "layer/edit/LayerHost.h"
#include "layer/edit/PageLayer.h"
#include "layer/edit/UndoStack.h"
#include "memo/Clock.h"
#include "memo/LocalMemoStore.h"

namespace layer {

MemoEdits::MemoEdits(PageLayer& layer, LayerHost& host) : layer_(layer), host_(host) {}

void MemoEdits::stamp(memo::MemoPackage& package) {
    package.time = memo::now();
    package.mark_modified();
    // The layout the objects were placed in: both decide where the page is laid out later.
    package.page_width = host_.view_width();
    package.text_size = host_.text_size();
}

void MemoEdits::own(memo::MemoObject& object) const {
    object.set_time(memo::now());
    object.set_owner(host_.user_name());
}

ObjectRef MemoEdits::AddObjectWithUndo(memo::MemoPackage& package, std::unique_ptr<memo::MemoObject> object) {
    own(*object);
    memo::MemoObject* added = package.add_object(std::move(object));
    stamp(package);
    const ObjectRef ref{package.address, added->id()};
    host_.undo_stack().push_added(package.address, *added);
    layer_.object_changed(ref);
    layer_.record_anchor(ref);
    return ref;
}

void MemoEdits::DeleteObjectWithUndo(const ObjectRef& ref) {
    memo::MemoPackage* package = host_.memo_store().package_for(ref.address, false);
    memo::MemoObject* object = package != nullptr ? package->find_by_id(ref.id) : nullptr;
    if (object == nullptr) return;
    host_.undo_stack().push_deleted(package->address, *object);
    const memo::Rect bounds = object->GetBounds();
    stamp(*package);
    host_.memo_store().remove_object(*package, object);
    layer_.object_removed(ref, bounds);
}

bool MemoEdits::NoteModification(const ObjectRef& ref) {
    memo::MemoPackage* package = host_.memo_store().package_for(ref.address, false);
    memo::MemoObject* object = package != nullptr ? package->find_by_id(ref.id) : nullptr;
    if (object == nullptr) return false;
    host_.undo_stack().push_modified(package->address, *object);
    package->time = memo::now();
    package->mark_modified();
    object->set_time(memo::now());
    return true;
}

ObjectRef MemoEdits::add_pasted(memo::MemoPackage& package, std::unique_ptr<memo::MemoObject> object) {
    // A copy shares nothing with its original: not the id (merges and undo go by id), not
    // the owner or the lock (its new owner may delete it), not the time (it is new).
    object->set_id(memo::ObjectId());
    object->set_locked(false);
    // Nor the anchor: it lands somewhere else, whose words the page tells.
    object->clear_anchor();
    own(*object);
    memo::MemoObject* added = package.add_object(std::move(object));
    stamp(package);
    const ObjectRef ref{package.address, added->id()};
    layer_.object_changed(ref);
    layer_.record_anchor(ref);
    return ref;
}

}  // namespace layer
