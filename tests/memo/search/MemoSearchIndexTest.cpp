// The memo text search over a folder of package files: one table of queries, answered the
// same by the index kept up to date write by write, by an index built again from the files,
// and by the scan of the files that stands in while no index can be built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/util/FileName.h"
#include "memo/MemoFile.h"
#include "memo/search/MemoSearchIndex.h"
#include "memo/search/SqliteDatabase.h"
#include "support/FaultyFileSystem.h"
#include "support/MemoSearchTable.h"
#include "support/TempDir.h"

using memo::MemoSearchIndex;
using testing_support::TempDir;
using namespace testing_support::memo_search;

namespace {

class MemoSearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(index_.open()) << "an empty folder has an empty index";
        for (const Page& page : pages()) write(*package_of(page));
        // A page that had text and was emptied (deleted memos) is gone from the results.
        write(*package_of(deleted_page(false)));
        write(*package_of(deleted_page(true)));
    }
    void write(const memo::MemoPackage& package) {
        ASSERT_TRUE(memo::write_package_file(package, dir_.file(tarn::package_file_name(package.address))));
        index_.update(package.address, package);
    }
    static std::vector<std::string> addresses(const std::vector<MemoSearchIndex::Hit>& hits) {
        std::vector<std::string> found;
        for (const auto& hit : hits) found.push_back(hit.address);
        return found;
    }
    void expect_table(MemoSearchIndex& index, const char* how) {
        for (const Case& c : cases()) {
            const auto hits = index.search({c.query, c.authors, 100});
            EXPECT_EQ(addresses(hits), c.found) << how << ": " << c.query << (c.authors ? " (authors)" : "");
        }
    }

    TempDir dir_;
    MemoSearchIndex index_{dir_.path()};
};

}  // namespace

TEST_F(MemoSearchIndexTest, QueriesFindTheSamePagesFromTheIndexTheRebuildAndTheFiles) {
    ASSERT_TRUE(index_.is_open());
    expect_table(index_, "updated index");
    EXPECT_EQ(index_.stats().failures, 0u) << "no query fell back to the files";
    EXPECT_EQ(index_.stats().scans, 0u);

    // Deleting the index loses nothing: the next index is built from the files.
    const std::string path = index_.path();
    index_.set_folder("");
    ASSERT_TRUE(std::filesystem::remove(path));
    MemoSearchIndex rebuilt(dir_.path());
    ASSERT_TRUE(rebuilt.open());
    EXPECT_TRUE(std::filesystem::exists(path));
    expect_table(rebuilt, "rebuilt index");
    EXPECT_EQ(rebuilt.stats().builds, 1u);
    EXPECT_EQ(rebuilt.stats().failures + rebuilt.stats().scans, 0u);

    // No index can be built (it cannot be put in place): the files are scanned.
    std::filesystem::remove(path);
    testing_support::FaultyFileSystem fs;
    fs.renames_fail = true;
    MemoSearchIndex unbuildable(dir_.path(), {}, fs);
    EXPECT_FALSE(unbuildable.open());
    expect_table(unbuildable, "file scan");
    EXPECT_EQ(unbuildable.stats().scans, cases().size() - 1) << "all but the empty query";
    EXPECT_FALSE(std::filesystem::exists(path + ".new")) << "a failed build leaves nothing behind";
}

TEST_F(MemoSearchIndexTest, ResultsAreBoundedNewestFirst) {
    for (int i = 0; i < 30; ++i)
        write(*package_of(
            {"http://n.test/" + std::to_string(i), 1000 + i, {"議事録 " + std::to_string(i)}, ""}));
    const auto hits = index_.search({"議事録", false, 5});
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits.front().address, "http://n.test/29");
    EXPECT_EQ(hits.back().address, "http://n.test/25");
    EXPECT_EQ(index_.search({"議事", false, 3}).size(), 3u);
    EXPECT_EQ(index_.search({"議事録", false, 100000}).size(), 31u) << "the cap is 500, more than there are";
    EXPECT_TRUE(index_.search({"議事録", false, 0}).empty());
    // A page stored again moves to the front, once.
    write(*package_of({"http://n.test/3", 2000, {"議事録 again"}, ""}));
    const auto again = index_.search({"議事録", false, 2});
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].address, "http://n.test/3");
    EXPECT_EQ(again[0].time, 2000);
    EXPECT_EQ(again[1].address, "http://n.test/29");
    EXPECT_EQ(index_.search({"議事録", false, 500}).size(), 31u);
}

TEST_F(MemoSearchIndexTest, ADamagedOrOlderIndexIsBuiltAgain) {
    const std::string path = index_.path();
    index_.set_folder("");
    struct Damage {
        const char* what;
        std::function<void()> apply;
    } damages[] = {
        {"not a database", [&] { testing_support::write_file_bytes(path, std::string(8192, 'x')); }},
        {"another version", [&] { memo::SqliteDatabase(path, false).execute("PRAGMA user_version=99"); }},
        {"emptied", [&] { testing_support::write_file_bytes(path, ""); }},
        // Left by a program that stopped without closing it, maybe between a write and its
        // update: the index on disk may lack that update.
        {"not closed", [&] { testing_support::write_file_bytes(path + "-wal", ""); }},
    };
    for (const Damage& damage : damages) {
        damage.apply();
        MemoSearchIndex index(dir_.path());
        EXPECT_TRUE(index.open()) << damage.what;
        EXPECT_EQ(index.stats().builds, 1u) << damage.what;
        EXPECT_EQ(addresses(index.search({"議事録", false, 10})),
                  std::vector<std::string>{"http://a.test/minutes"})
            << damage.what;
    }
}

TEST_F(MemoSearchIndexTest, UpdatesMissedWhileNoIndexCouldBeBuiltAreTakenFromTheFiles) {
    const std::string path = index_.path();
    index_.set_folder("");
    const std::string older = dir_.file("older.sqlite");
    std::filesystem::copy_file(path, older);
    std::filesystem::remove(path);
    testing_support::FaultyFileSystem fs;
    fs.renames_fail = true;
    MemoSearchIndex index(dir_.path(), {}, fs);
    EXPECT_FALSE(index.open());
    const auto late = package_of({"http://z.test/", 5000, {"late news"}, ""});
    ASSERT_TRUE(memo::write_package_file(*late, dir_.file(tarn::package_file_name(late->address))));
    index.update(late->address, *late);
    EXPECT_EQ(index.search({"late news", false, 10}).size(), 1u) << "found by the scan";
    // A whole index from before the missed update is not taken: it lacks the update.
    std::filesystem::copy_file(older, path);
    fs.renames_fail = false;
    ASSERT_TRUE(index.open());
    EXPECT_EQ(index.search({"late news", false, 10}).size(), 1u) << "found by the index built from the files";
}
