#pragma once

#include <memory>

#include "layer/edit/ObjectRef.h"
#include "memo/MemoObject.h"
#include "memo/MemoPackage.h"

namespace layer {

class LayerHost;
class PageLayer;

// Every change a user makes to the memos of a tab's page goes through here: the object and
// its package are dated now and stamped as the user's, the package is marked modified (its
// revision counted, which the share round trip relies on) and records the tab's page width
// and text size, the change is recorded on the tab's undo stack, and the layer repaints the
// damaged tiles. Objects are named by package address and id, never held.
//
// Owned by the PageLayer it serves. UI thread only.
class MemoEdits {
public:
    MemoEdits(PageLayer& layer, LayerHost& host);

    // Adds a new object (it gets an id when it has none) as the user's, dated now, and
    // records it; the page is asked for its anchor. Answers how to name it.
    ObjectRef AddObjectWithUndo(memo::MemoPackage& package, std::unique_ptr<memo::MemoObject> object);
    // Records and removes the object (nothing when it is gone). A package left empty is the
    // deletion of the page's memo: the store writes its deletion record and tells the server.
    void DeleteObjectWithUndo(const ObjectRef& object);
    // Before the object is changed: records it as it is, and dates it and its package now.
    // False when the object is gone.
    bool NoteModification(const ObjectRef& object);
    // A pasted object is a new object of this user's: a fresh id, the user as owner, no
    // lock, dated now, anchored where it lands. It is added without an undo record; its
    // package is marked modified.
    ObjectRef add_pasted(memo::MemoPackage& package, std::unique_ptr<memo::MemoObject> object);

    // A local change of the package: dated now, modified, with the tab's width and text size.
    void stamp(memo::MemoPackage& package);

private:
    void own(memo::MemoObject& object) const;

    PageLayer& layer_;
    LayerHost& host_;
};

}  // namespace layer
