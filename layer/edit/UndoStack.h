#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "layer/edit/ObjectRef.h"
#include "memo/Geometry.h"
#include "memo/MemoObject.h"
#include "memo/MemoPackage.h"

namespace memo {
class LocalMemoStore;
}

namespace layer {

// One change of the memos that undo takes back. Added, Deleted and Modified keep a copy of
// the object (as added, as it was before the deletion or the change) and its package's
// address; Cleared keeps copies of the whole packages. Values written to no file.
struct UndoRecord {
    enum class Kind { Added = 0, Deleted = 1, Modified = 2, Cleared = 3 };

    Kind kind = Kind::Added;
    std::string address;  // the package's store address (Shift_JIS)
    std::unique_ptr<memo::MemoObject> object;
    std::vector<std::unique_ptr<memo::MemoPackage>> packages;
};

// What an undo changed, for repainting.
struct UndoEffect {
    enum class Kind {
        None,     // nothing was there to change
        Changed,  // `object` was restored or changed back
        Removed,  // `object` was taken away; it covered `bounds` (page coordinates)
        Packages  // whole packages were restored
    };
    Kind kind = Kind::None;
    ObjectRef object;
    memo::Rect bounds;
};

// The undo records of one tab: unbounded, never trimmed, discarded with the tab. Records
// name packages by address, so undo works after navigating away: the packages are looked
// up again in the store. Undo records no redo.
//
// Every undo is a local change like an edit: the objects it restores are dated now, and
// their package is dated now and marked modified, so that the share round trip commits the
// restored state. UI thread only.
class UndoStack {
public:
    void push_added(const std::string& address, const memo::MemoObject& object);
    void push_deleted(const std::string& address, const memo::MemoObject& object);
    void push_modified(const std::string& address, const memo::MemoObject& object);
    void push_cleared(const std::vector<memo::MemoPackage*>& packages);

    bool empty() const { return records_.empty(); }
    std::size_t size() const { return records_.size(); }
    // The newest record; the stack must not be empty.
    const UndoRecord& top() const { return *records_.back(); }

    // Takes back the newest record in `store` and drops it; None on an empty stack.
    // - Added: the object leaves its package (if both are still there); a package left
    //   empty is deleted through the store.
    // - Deleted: the copy returns to its package (created when missing); an object of that
    //   id that is there again is overwritten instead of duplicated.
    // - Modified: the object, if still there, takes back every saved property.
    // - Cleared: each saved package replaces the package of its address (created when missing).
    UndoEffect undo(memo::LocalMemoStore& store);

private:
    void push(UndoRecord::Kind kind, const std::string& address, const memo::MemoObject& object);

    std::vector<std::unique_ptr<UndoRecord>> records_;
};

}  // namespace layer
