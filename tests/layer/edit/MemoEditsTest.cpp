#include <gtest/gtest.h>

#include <filesystem>

#include "ToolFixture.h"
#include "memo/StrokeObject.h"

using namespace layer_testing;

namespace {

TEST(MemoEdits, APastedObjectIsANewObjectOfTheUsersInAModifiedPackage) {
    ToolFixture f;
    const layer::ObjectRef original = f.add(kPage, box({0, 0, 10, 10}));
    memo::MemoObject* source = f.page_package()->find_by_id(original.id);
    source->set_owner("other");
    source->set_locked(true);
    source->set_time(memo::unset_time());
    f.page_package()->modified = false;
    const std::uint64_t revision = f.page_package()->revision;

    const layer::ObjectRef pasted = f.layer.edits().add_pasted(*f.page_package(), source->Clone());
    EXPECT_NE(pasted.id, original.id);
    const memo::MemoObject& copy = *f.page_package()->find_by_id(pasted.id);
    EXPECT_EQ(copy.owner(), "me");
    EXPECT_FALSE(copy.locked()) << "its new owner may delete it";
    EXPECT_EQ(copy.time(), 5000);
    EXPECT_TRUE(f.page_package()->modified);
    EXPECT_GT(f.page_package()->revision, revision);
    EXPECT_TRUE(f.host.undo.empty()) << "a paste records no undo step";
}

TEST(MemoEdits, DeletingTheLastObjectDeletesThePagesMemo) {
    ToolFixture f;
    const layer::ObjectRef ref = f.add(kPage, box({0, 0, 10, 10}));
    f.now = 6000;
    f.layer.edits().DeleteObjectWithUndo(ref);
    EXPECT_EQ(f.object_count(), 0u);
    EXPECT_EQ(f.page_package()->time, 6000);
    EXPECT_TRUE(f.page_package()->modified);
    // The deletion record goes to disk like any change.
    f.store.flush_now();
    EXPECT_TRUE(std::filesystem::exists(f.store.package_path(kPage)));
}

// Tools keep addresses and ids, never packages: a package the store writes out and reads
// back in the middle of a drag still gets the stroke.
TEST(MemoEdits, AStrokeLandsInThePackageEvenWhenTheStoreReplacedItDuringTheDrag) {
    ToolFixture f;
    f.add(kPage, box({0, 0, 10, 10}));
    {
        // Another page's memo, on disk only.
        memo::LocalMemoStore elsewhere(f.dir.path(), f.store_host);
        elsewhere.package_for("http://host/other.html", true)->add_object(box({0, 0, 1, 1}));
        elsewhere.save_all();
    }
    f.use(EditMode::Freehand);
    f.press({100, 100});
    f.move({150, 150});
    // Three minutes later the other page's file is read: the cache writes this package
    // out and lets it go.
    f.now += 3 * 60;
    f.store.package_for("http://host/other.html", false);
    for (const memo::MemoPackage* cached : f.store.cached()) ASSERT_NE(cached->address, kPage);
    f.move({200, 150});
    f.release({200, 150});
    ASSERT_EQ(f.object_count(), 2u);
    EXPECT_EQ(f.object(0)->TypeId(), memo::kPrimitive);
    EXPECT_EQ(f.object(1)->TypeId(), memo::kStroke);
}

TEST(MemoEdits, AToolWhoseLayerWentLeavesThePageAlone) {
    ToolFixture f;
    layer::FreehandTool tool(f.services, f.painter);
    {
        FakeDocumentView view;
        view.top = document(1, kPage, {0, 0, 800, 600});
        layer::PageLayer gone(view, f.host, f.renderer);
        tool.Attach(&gone);
    }
    EXPECT_TRUE(tool.OnLButtonDown(0, 100, 100));
    EXPECT_FALSE(tool.OnLButtonUp(0, 150, 150));
    EXPECT_EQ(f.page_package(), nullptr);
}

}  // namespace
