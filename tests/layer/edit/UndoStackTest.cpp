/*
 * Tests the records the layer's edits push onto the host's undo stack. Added, Modified and Deleted
 * records are taken back in reverse order, each returning an UndoEffect. Restored objects and
 * packages are dated with the fixture clock and marked modified. The tests also cover a deleted
 * object that came back before the undo, undoing a page's only object, a record for a package that
 * does not exist, and packages saved by push_cleared.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;
using Kind = layer::UndoRecord::Kind;

namespace {

TEST(UndoStack, EachKindIsTakenBackInTheReverseOrder) {
    ToolFixture f;
    const layer::ObjectRef kept = f.add(kPage, box({0, 0, 10, 10}));
    memo::MemoPackage& package = *f.page_package();
    package.modified = false;
    f.layer.edits().AddObjectWithUndo(package, box({20, 20, 30, 30}));       // Added
    const layer::ObjectRef added{package.address, package.object_at(1)->id()};
    // Noted before the move, so the record keeps the object as it was.
    f.layer.edits().NoteModification(kept);                                    // Modified
    package.find_by_id(kept.id)->MoveBy(100, 0);
    f.layer.edits().DeleteObjectWithUndo(added);                               // Deleted
    ASSERT_EQ(f.host.undo.size(), 3u);

    const std::uint64_t revision = package.revision;
    package.modified = false;
    f.now = 7000;
    // The last record, the deletion, is undone first.
    EXPECT_EQ(f.host.undo.undo(f.store).kind, layer::UndoEffect::Kind::Changed);  // the deletion
    ASSERT_EQ(package.object_count(), 2u);
    EXPECT_EQ(package.object_at(1)->id(), added.id);
    EXPECT_EQ(package.object_at(1)->time(), 7000) << "restored objects are dated now";
    EXPECT_TRUE(package.modified) << "and their package is committed again";
    EXPECT_GT(package.revision, revision);
    EXPECT_EQ(package.time, 7000);

    f.host.undo.undo(f.store);  // the move
    EXPECT_EQ(package.find_by_id(kept.id)->GetBounds(), (memo::Rect{0, 0, 10, 10}));
    // The effect carries the removed object's bounds, (20, 20)-(30, 30).
    const layer::UndoEffect removed = f.host.undo.undo(f.store);  // the addition
    EXPECT_EQ(removed.kind, layer::UndoEffect::Kind::Removed);
    EXPECT_EQ(removed.bounds, (memo::Rect{20, 20, 30, 30}));
    ASSERT_EQ(package.object_count(), 1u);
    EXPECT_TRUE(f.host.undo.empty());
    // An empty stack undoes nothing and reports None.
    EXPECT_EQ(f.host.undo.undo(f.store).kind, layer::UndoEffect::Kind::None);
}

TEST(UndoStack, UndoingADeletionWhoseObjectIsBackReplacesItInsteadOfDoublingIt) {
    ToolFixture f;
    const layer::ObjectRef ref = f.add(kPage, box({0, 0, 10, 10}));
    f.add(kPage, box({50, 50, 60, 60}));
    f.layer.edits().DeleteObjectWithUndo(ref);
    // A received copy brings the object back, moved.
    auto returned = box({5, 5, 15, 15});
    returned->set_id(ref.id);
    // The copy at (5, 5)-(15, 15) has the deleted object's id. The undo must swap it for the saved
    // (0, 0)-(10, 10), keeping the count at 2.
    f.page_package()->add_object(std::move(returned));
    f.host.undo.undo(f.store);
    ASSERT_EQ(f.object_count(), 2u);
    EXPECT_EQ(f.page_package()->find_by_id(ref.id)->GetBounds(), (memo::Rect{0, 0, 10, 10}));
}

TEST(UndoStack, UndoingTheOnlyObjectsAdditionDeletesThePagesMemoAndAGonePackageIsSkipped) {
    ToolFixture f;
    f.use(EditMode::Primitive);
    f.drag({{100, 100}, {200, 200}});
    ASSERT_EQ(f.object_count(), 1u);
    f.host.undo.undo(f.store);
    EXPECT_EQ(f.object_count(), 0u);
    // The emptied package remains in the store.
    EXPECT_EQ(f.page_package()->address, kPage) << "kept as the deletion record";

    // No package exists for this address: undo reports None, creates none, and still pops the
    // record.
    f.host.undo.push_added("http://host/gone.html", *box({0, 0, 1, 1}));
    EXPECT_EQ(f.host.undo.undo(f.store).kind, layer::UndoEffect::Kind::None);
    EXPECT_EQ(f.store.package_for("http://host/gone.html", false), nullptr);
    EXPECT_TRUE(f.host.undo.empty());
}

TEST(UndoStack, ClearedPackagesComeBackWholeAndDatedNow) {
    ToolFixture f;
    f.add(kPage, box({0, 0, 10, 10}));
    memo::MemoPackage& package = *f.page_package();
    package.page_width = 777;
    // The package is saved before it is dropped. Setting page_width to 1 afterwards then shows
    // that restoring takes the saved 777.
    f.host.undo.push_cleared({&package});
    f.store.drop_package(package);
    package.page_width = 1;
    f.now = 9000;
    EXPECT_EQ(f.host.undo.undo(f.store).kind, layer::UndoEffect::Kind::Packages);
    ASSERT_EQ(package.object_count(), 1u);
    EXPECT_EQ(package.page_width, 777);
    EXPECT_EQ(package.object_at(0)->time(), 9000);
    EXPECT_EQ(package.time, 9000);
    EXPECT_TRUE(package.modified);
}

}  // namespace
