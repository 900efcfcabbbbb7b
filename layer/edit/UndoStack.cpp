/*
 * Keeps the undo records of one tab and applies them to a LocalMemoStore. Each push stores a clone
 * of the object, or copies of whole packages, so a record holds no pointer into the store. Undo
 * pops the newest record, finds its package again by address and writes the saved state back.
 * Restored objects and packages are dated now, and packages are marked modified through stamp. The
 * returned UndoEffect tells the caller what to repaint.
 */
#include "layer/edit/UndoStack.h"

#include "memo/Clock.h"
#include "memo/LocalMemoStore.h"

namespace layer {

namespace {

// An undo is a local change: dated now and counted, so the next commit sends it.
void stamp(memo::MemoPackage& package) {
    package.time = memo::now();
    package.mark_modified();
}

}  // namespace

void UndoStack::push(UndoRecord::Kind kind, const std::string& address, const memo::MemoObject& object) {
    auto record = std::make_unique<UndoRecord>();
    record->kind = kind;
    record->address = address;
    // A clone, because the store may replace or free the original after this call.
    record->object = object.Clone();
    records_.push_back(std::move(record));
}

void UndoStack::push_added(const std::string& address, const memo::MemoObject& object) {
    push(UndoRecord::Kind::Added, address, object);
}

void UndoStack::push_deleted(const std::string& address, const memo::MemoObject& object) {
    push(UndoRecord::Kind::Deleted, address, object);
}

void UndoStack::push_modified(const std::string& address, const memo::MemoObject& object) {
    push(UndoRecord::Kind::Modified, address, object);
}

void UndoStack::push_cleared(const std::vector<memo::MemoPackage*>& packages) {
    auto record = std::make_unique<UndoRecord>();
    record->kind = UndoRecord::Kind::Cleared;
    for (const memo::MemoPackage* package : packages) {
        auto copy = std::make_unique<memo::MemoPackage>();
        copy->assign(*package);
        record->packages.push_back(std::move(copy));
    }
    records_.push_back(std::move(record));
}

UndoEffect UndoStack::undo(memo::LocalMemoStore& store) {
    // An empty stack yields a default UndoEffect, whose kind is None.
    if (records_.empty()) return {};
    // Popped first: whatever the store does below, the record is used once.
    std::unique_ptr<UndoRecord> record = std::move(records_.back());
    records_.pop_back();
    UndoEffect effect;
    switch (record->kind) {
        case UndoRecord::Kind::Added: {
            // false: when an added object's package is gone there is nothing to remove, and no
            // package is created for it.
            memo::MemoPackage* package = store.package_for(record->address, false);
            memo::MemoObject* object = package != nullptr ? package->find_by_id(record->object->id()) : nullptr;
            if (object == nullptr) break;
            // The effect is taken while the object is still reachable; after remove_object neither
            // object nor package is read again.
            effect = {UndoEffect::Kind::Removed, {package->address, object->id()}, object->GetBounds()};
            store.remove_object(*package, object);
            break;
        }
        case UndoRecord::Kind::Deleted: {
            // true: a deleted object comes back even when its package no longer exists.
            memo::MemoPackage* package = store.package_for(record->address, true);
            if (package == nullptr) break;
            memo::MemoObject* object = package->find_by_id(record->object->id());
            // The same object may be back (a received copy): it is overwritten, not doubled.
            if (object != nullptr)
                object->CopyFrom(*record->object, true);
            else
                object = package->add_object(record->object->Clone());
            // Dated now, so the restored state counts as the newest local change.
            object->set_time(memo::now());
            stamp(*package);
            effect = {UndoEffect::Kind::Changed, {package->address, object->id()}, object->GetBounds()};
            break;
        }
        case UndoRecord::Kind::Modified: {
            memo::MemoPackage* package = store.package_for(record->address, false);
            memo::MemoObject* object = package != nullptr ? package->find_by_id(record->object->id()) : nullptr;
            if (object == nullptr) break;
            object->CopyFrom(*record->object, true);
            object->set_time(memo::now());
            stamp(*package);
            effect = {UndoEffect::Kind::Changed, {package->address, object->id()}, object->GetBounds()};
            break;
        }
        case UndoRecord::Kind::Cleared: {
            for (const auto& saved : record->packages) {
                memo::MemoPackage* package = store.package_for(saved->address, true);
                if (package == nullptr) continue;
                package->assign(*saved);
                package->cache_time = memo::now();
                // All objects of a restored package get one timestamp, taken after assign, so none
                // keeps the time it had when cleared.
                const memo::Time now = memo::now();
                for (std::size_t i = 0; i < package->object_count(); ++i) package->object_at(i)->set_time(now);
                stamp(*package);
            }
            // No single object or bounds describes a cleared restore, so only the kind is set.
            effect.kind = UndoEffect::Kind::Packages;
            break;
        }
    }
    return effect;
}

}  // namespace layer
