// The browser's memo text search: the memo folder's index, fed by the local store as it
// writes package files, answers the table of queries the server's stores answer, from the
// index kept up to date and from one built again after it was deleted; changes saved on
// either of the store's write paths and deletions reach it, and a file gone behind its back
// is not shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "memo/LocalMemoStore.h"
#include "support/MemoSearchTable.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

using memo::LocalMemoIndex;
using memo::LocalMemoStore;
using namespace testing_support::memo_search;

namespace {

class LocalMemoIndexTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalMemoStore> open_store() {
        return std::make_unique<LocalMemoStore>(dir_.path(), host_, tarn::FileSystem::real(),
                                                LocalMemoStore::Options{.search_index = true});
    }
    // A page's memos as the user or the server leaves them: changed, then written.
    static void put(LocalMemoStore& store, const Page& page) {
        memo::MemoPackage* package = store.package_for(page.address, true);
        ASSERT_NE(package, nullptr);
        package->assign(*package_of(page));
        store.changed(page.address);
    }
    static std::vector<LocalMemoIndex::Found> search(LocalMemoStore& store, const std::string& text,
                                                     bool authors = false) {
        std::promise<std::vector<LocalMemoIndex::Found>> answer;
        store.search_index()->search({text, authors, 100}, 3,
                                     [&](std::vector<LocalMemoIndex::Found> found) { answer.set_value(found); });
        auto future = answer.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready) << text;
        return future.get();
    }
    static std::vector<std::string> addresses(const std::vector<LocalMemoIndex::Found>& found) {
        std::vector<std::string> list;
        for (const auto& page : found) list.push_back(page.address);
        return list;
    }
    void expect_table(LocalMemoStore& store, const char* how) {
        for (const Case& c : cases())
            EXPECT_EQ(addresses(search(store, c.query, c.authors)), c.found)
                << how << ": " << c.query << (c.authors ? " (authors)" : "");
    }

    testing_support::TempDir dir_;
    testing_support::NullStoreHost host_;
};

}  // namespace

TEST_F(LocalMemoIndexTest, TheMemoFolderAnswersTheServersQueryTableBeforeAndAfterARebuild) {
    auto store = open_store();
    // One write after another, in the table's order (its times): the newest is written last.
    for (const Page& page : pages()) {
        put(*store, page);
        store->flush_now();
    }
    put(*store, deleted_page(false));
    store->flush_now();
    store->drop_package(*store->package_for(deleted_page(false).address, false));
    store->flush_now();
    expect_table(*store, "updated index");
    EXPECT_EQ(store->search_index()->stats().builds, 1u) << "an empty folder's index, built at start";
    EXPECT_EQ(store->search_index()->stats().scans + store->search_index()->stats().failures, 0u);

    // What a result shows: the line as written, the match marked.
    const auto found = search(*store, "ｔｏｄｏ");
    ASSERT_EQ(found.size(), 2u);
    ASSERT_EQ(found[1].matches.size(), 1u);
    const memo::MemoMatch& line = found[1].matches[0];
    EXPECT_EQ(line.text, "ＴＯＤＯ: 資料を送る");
    EXPECT_EQ(line.text.substr(line.mark_begin, line.mark_end - line.mark_begin), "ＴＯＤＯ");
    EXPECT_EQ(found[1].time, 100);

    // Deleting the index loses nothing: the next start builds it from the files.
    const std::string path = store->search_index()->path();
    store.reset();
    ASSERT_TRUE(std::filesystem::remove(path));
    store = open_store();
    store->search_index()->drain();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(store->search_index()->stats().builds, 1u);
    expect_table(*store, "rebuilt index");
}

TEST_F(LocalMemoIndexTest, ChangesReachTheIndexOnEveryWritePathAndGoneFilesAreNotShown) {
    auto store = open_store();
    // Written by the writer a moment after the change.
    put(*store, {"http://w.test/", 10, {"written later"}, ""});
    host_.run_pending();
    store->flush_now();
    EXPECT_EQ(addresses(search(*store, "later")), std::vector<std::string>{"http://w.test/"});
    // Written at once when the store saves everything (its end).
    put(*store, {"http://s.test/", 20, {"saved at the end"}, ""});
    ASSERT_TRUE(store->save_all());
    EXPECT_EQ(addresses(search(*store, "the end")), std::vector<std::string>{"http://s.test/"});
    // Changed again: the old words are gone, the new ones found.
    put(*store, {"http://s.test/", 30, {"rewritten"}, ""});
    ASSERT_TRUE(store->save_all());
    EXPECT_TRUE(search(*store, "the end").empty());
    EXPECT_EQ(addresses(search(*store, "rewritten")), std::vector<std::string>{"http://s.test/"});
    // A file removed from outside the store: the index still names it, the results do not.
    ASSERT_TRUE(std::filesystem::remove(store->package_path("http://w.test/")));
    EXPECT_TRUE(search(*store, "later").empty());
    EXPECT_EQ(store->search_index()->stats().failures, 0u);
}

TEST_F(LocalMemoIndexTest, UpdatesStillWaitingAtTheEndReachTheIndexOnDisk) {
    {
        auto store = open_store();
        for (int i = 0; i < 20; ++i) put(*store, {"http://q.test/" + std::to_string(i), i, {"queued words"}, ""});
        // The files are written; the store ends while the index may still have them waiting.
        store->flush_now();
    }
    auto store = open_store();
    store->search_index()->drain();
    EXPECT_EQ(store->search_index()->stats().builds, 0u) << "the index on disk was whole";
    EXPECT_EQ(search(*store, "queued").size(), 20u);
}
