// The memo text search over a folder of package files: one table of queries, answered the
// same by the index kept up to date write by write, by an index built again from the files,
// and by the scan of the files that stands in while no index can be built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/util/FileName.h"
#include "foundation/util/ShiftJis.h"
#include "memo/MemoFile.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"
#include "memo/search/MemoSearchIndex.h"
#include "memo/search/SqliteDatabase.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

using memo::MemoSearchIndex;
using testing_support::TempDir;

namespace {

struct Page {
    std::string address;
    memo::Time time;
    std::vector<std::string> texts;  // UTF-8 lines joined by "\r\n"; one text box each
    std::string owner;               // UTF-8; "" for none
    bool stroke = false;             // a stroke instead of text boxes
};

// Shift_JIS as a text box holds it: characters it lacks as "&#N;".
std::string stored(const std::string& utf8) { return tarn::to_sjis_with_references(utf8); }

std::unique_ptr<memo::MemoPackage> package_of(const Page& page) {
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = page.address;
    package->time = page.time;
    if (page.stroke) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        stroke->points = {{0, 0}, {5, 5}};
        stroke->set_owner(stored(page.owner));
        package->add_object(std::move(stroke));
    }
    for (const std::string& text : page.texts) {
        auto box = std::make_unique<memo::TextBoxObject>();
        box->text = stored(text);
        box->set_owner(stored(page.owner));
        package->add_object(std::move(box));
    }
    return package;
}

const std::vector<Page>& pages() {
    static const std::vector<Page> all = {
        {"http://a.test/minutes", 100, {"議事録 2024\r\nＴＯＤＯ: 資料を送る"}, "山田"},
        {"http://b.test/todo", 200, {"todo list", "http://example.com/Link"}, "Ann"},
        {"http://c.test/refs", 300, {"smile 🙂 한국어 ok"}, "bob"},
        {"http://d.test/plain", 400, {"ask Bob about ab", "ｶﾞｲﾄﾞ"}, ""},
        {"http://e.test/drawn", 500, {}, "Carol", true},
        {"http://f.test/syntax", 600, {R"(say "hi" NEAR(x*) OR AND ^col: -y)"}, ""},
        {"http://g.test/empty", 700, {}, ""},  // no object: never found
    };
    return all;
}

struct Case {
    const char* query;
    bool authors;
    std::vector<std::string> found;  // addresses, in order
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"議事録", false, {"http://a.test/minutes"}},                          // three Japanese characters
        {"議事", false, {"http://a.test/minutes"}},                            // two: below the trigram index
        {"資料を送る", false, {"http://a.test/minutes"}},                      // five
        {"ＴＯＤＯ", false, {"http://b.test/todo", "http://a.test/minutes"}},  // full width
        {"ToDo", false, {"http://b.test/todo", "http://a.test/minutes"}},      // mixed case
        {"example.com/link", false, {"http://b.test/todo"}},                   // a link line
        {"🙂", false, {"http://c.test/refs"}},                               // stored as &#128578;
        {"한국어", false, {"http://c.test/refs"}},                             // stored as references
        {"&#128578;", false, {}},                    // a reference is not its own text
        {"ガイド", false, {"http://d.test/plain"}},  // half-width kana compose
        {"山田", false, {}},                         // author names only when asked
        {"山田", true, {"http://a.test/minutes"}},
        {"ａｎｎ", true, {"http://b.test/todo"}},
        {"carol", true, {"http://e.test/drawn"}},                      // a page without text
        {"bob", true, {"http://d.test/plain", "http://c.test/refs"}},  // text before author
        {"ab", false, {"http://d.test/plain"}},
        {R"("hi" NEAR(x*)", false, {"http://f.test/syntax"}},  // FTS syntax is text
        {R"(OR AND ^col: -y)", false, {"http://f.test/syntax"}},
        {R"(")", false, {"http://f.test/syntax"}},
        {"*", false, {"http://f.test/syntax"}},
        {R"(" OR "a)", false, {}},
        {"gone", false, {}},  // deleted below
        {"", true, {}},
        {"nothing like it", true, {}},
    };
    return all;
}

class MemoSearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Page& page : pages()) write(*package_of(page));
        // A page that had text and was emptied (deleted memos) is gone from the results.
        write(*package_of({"http://h.test/deleted", 800, {"gone"}, ""}));
        write(*package_of({"http://h.test/deleted", 900, {}, ""}));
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
    };
    for (const Damage& damage : damages) {
        damage.apply();
        MemoSearchIndex index(dir_.path());
        EXPECT_TRUE(index.open()) << damage.what;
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
