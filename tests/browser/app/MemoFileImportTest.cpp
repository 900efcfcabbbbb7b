/*
 * Tests import_memo_file, which reads a memo file of page packages into a LocalMemoStore and asks
 * the host what to do with a page the store already has. Each test builds a Fixture: a temporary
 * memo folder, a store over a host that does nothing, a clock fixed at 1'900'000'000, and a
 * ScriptedHost that records every question, error and opened tab and gives one preset answer.
 * Packages are built in memory with Fixture::page, written to disk with write_memo_file and then
 * imported. The assertions read pages back through package_for and check what the host recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/app/MemoFileImport.h"
#include "foundation/stream/FileStream.h"
#include "memo/Clock.h"
#include "memo/MemoFile.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::TempDir;

namespace {

// A store host with no active view, no private addresses and a run_later that never calls its
// callback, so the store sees only what a test gives it.
class NullStoreHost : public memo::StoreHost {
public:
    std::optional<ViewMetrics> active_view() const override { return std::nullopt; }
    std::int32_t default_page_width() const override { return 900; }
    bool is_private(const std::string&) const override { return false; }
    void queue_server_delete(const std::string&) override {}
    bool positions_follow_server() const override { return true; }
    void run_later(unsigned, std::function<void()>) override {}
};

class ScriptedHost : public MemoImportHost {
public:
    // Cancel by default, so a test that never sets the answer leaves an existing page as it was;
    // imports into an empty store never reach ask.
    Answer answer = Answer::Cancel;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    std::vector<std::string> tabs;

    Answer ask(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    void show_error(const std::string& message) override { errors.push_back(message); }
    void open_in_new_tab(const std::string& address) override { tabs.push_back(address); }
};

struct Fixture {
    TempDir dir;
    NullStoreHost store_host;
    // With the clock fixed, the import's own dating is predictable: pages and objects taken from
    // the file are expected to carry 1'900'000'000.
    memo::ScopedClock clock{[] { return memo::Time{1'900'000'000}; }};
    // Members are built in declaration order, so dir and store_host exist before the store uses
    // them.
    memo::LocalMemoStore store{dir.path() + "/memo", store_host};
    ScriptedHost host;

    // The body runs after every member is constructed, so the memo folder is created only after
    // the store already exists.
    Fixture() { std::filesystem::create_directories(dir.path() + "/memo"); }

    // A page package with `stamps` stamps.
    static std::unique_ptr<memo::MemoPackage> page(const std::string& address, int stamps,
                                                   std::int32_t width = 640) {
        // The default width of 640 differs from the store host's 900 and the 1024 set on existing
        // pages, so page_width shows whose page survived; time 1000 is expected to be replaced by
        // the clock.
        auto package = std::make_unique<memo::MemoPackage>();
        package->address = address;
        package->page_width = width;
        package->text_size = 3;
        package->time = 1000;
        for (int i = 0; i < stamps; ++i) package->add_object(std::make_unique<memo::StampObject>());
        return package;
    }

    // Always writes import.pmo, so a second call in the same fixture overwrites the first file.
    std::string write_memo_file(const std::vector<const memo::MemoPackage*>& packages) {
        const std::string path = dir.file("import.pmo");
        tarn::FileStream out(path, tarn::Write | tarn::Binary);
        memo::write_memo_file(out, packages);
        return path;
    }
};

// Two addresses the store lacks: no question is asked, only the first package's address opens,
// page_width comes from the file and time from the clock.
TEST(MemoFileImport, NewPagesAreCopiedInWithoutAQuestionAndTheFirstOpens) {
    Fixture f;
    auto a = Fixture::page("http://a.test/", 2);
    auto b = Fixture::page("http://b.test/", 1);
    const std::string path = f.write_memo_file({a.get(), b.get()});

    EXPECT_TRUE(import_memo_file(path, f.store, f.host));
    EXPECT_TRUE(f.host.questions.empty());
    EXPECT_EQ(f.host.tabs, std::vector<std::string>{"http://a.test/"});
    memo::MemoPackage* stored = f.store.package_for("http://a.test/", false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->object_count(), 2u);
    EXPECT_EQ(stored->page_width, 640);
    EXPECT_EQ(stored->time, 1'900'000'000);
    EXPECT_EQ(f.store.package_for("http://b.test/", false)->object_count(), 1u);
}

TEST(MemoFileImport, ExistingPageAsksAndFollowsTheAnswer) {
    const struct {
        MemoImportHost::Answer answer;
        bool result;
        std::size_t objects;  // on the existing page afterwards
        std::int32_t width;
        std::size_t tabs;
    } cases[] = {
        {MemoImportHost::Answer::Merge, true, 3, 640, 1},     // own 1 + the file's 2
        {MemoImportHost::Answer::Replace, true, 2, 640, 1},   // the file's only
        {MemoImportHost::Answer::Cancel, false, 1, 1024, 0},  // unchanged
    };
    // A fresh fixture per case, so one answer's result cannot carry over into the next.
    for (const auto& c : cases) {
        Fixture f;
        // With true the store creates the page; with false package_for only looks it up and gives
        // null when the page is missing.
        memo::MemoPackage* own = f.store.package_for("http://a.test/", true);
        own->page_width = 1024;
        own->add_object(std::make_unique<memo::StampObject>());
        auto incoming = Fixture::page("http://a.test/", 2);
        const std::string path = f.write_memo_file({incoming.get()});

        f.host.answer = c.answer;
        EXPECT_EQ(import_memo_file(path, f.store, f.host), c.result);
        // Exactly one question per import, even when the answer is Cancel.
        EXPECT_EQ(f.host.questions, std::vector<std::string>{kImportQuestion});
        memo::MemoPackage* stored = f.store.package_for("http://a.test/", false);
        EXPECT_EQ(stored->object_count(), c.objects);
        EXPECT_EQ(stored->page_width, c.width);
        EXPECT_EQ(f.host.tabs.size(), c.tabs);
    }
}

// The first import asks nothing and copies two stamps; the second finds the page and merges.
// Objects keep their ids in the file, so the merge matches them and the count stays 2 rather than
// 4.
TEST(MemoFileImport, MergingTheSameFileTwiceDoesNotDuplicateObjects) {
    Fixture f;
    auto incoming = Fixture::page("http://a.test/", 2);
    const std::string path = f.write_memo_file({incoming.get()});
    ASSERT_TRUE(import_memo_file(path, f.store, f.host));
    f.host.answer = MemoImportHost::Answer::Merge;
    ASSERT_TRUE(import_memo_file(path, f.store, f.host));
    EXPECT_EQ(f.store.package_for("http://a.test/", false)->object_count(), 2u);
}

TEST(MemoFileImport, MergeKeepsTheNewerVersionOfEachObject) {
    const struct {
        memo::Time own, file;
        std::int32_t width_kept;
        memo::Time time_kept;  // an imported version is dated by the import
    } cases[] = {
        {100, 200, 7, 1'900'000'000},  // the file's version is newer
        {300, 200, 5, 300},            // ours is newer
        {200, 200, 5, 200},            // equal: ours stays
    };
    for (const auto& c : cases) {
        Fixture f;
        memo::MemoPackage* own = f.store.package_for("http://a.test/", true);
        auto mine = std::make_unique<memo::StrokeObject>();
        mine->width = 5;
        mine->set_time(c.own);
        // The store assigns the id, and the file's stroke takes the same one through set_id, so
        // the merge treats the two as versions of one object.
        const memo::ObjectId id = own->add_object(std::move(mine))->id();

        auto incoming = Fixture::page("http://a.test/", 0);
        auto theirs = std::make_unique<memo::StrokeObject>();
        theirs->set_id(id);
        theirs->width = 7;
        theirs->set_time(c.file);
        incoming->add_object(std::move(theirs));
        const std::string path = f.write_memo_file({incoming.get()});

        f.host.answer = MemoImportHost::Answer::Merge;
        ASSERT_TRUE(import_memo_file(path, f.store, f.host));
        memo::MemoPackage* stored = f.store.package_for("http://a.test/", false);
        ASSERT_EQ(stored->object_count(), 1u);
        const auto* kept = static_cast<const memo::StrokeObject*>(stored->object_at(0));
        // Traced: own 100 against file 200 keeps width 7 and dates it by the clock; own 300
        // against 200 keeps width 5 and time 300.
        EXPECT_EQ(kept->width, c.width_kept) << c.own << " vs " << c.file;
        EXPECT_EQ(kept->time(), c.time_kept);
    }
}

// The same checks run for both Merge and Replace: modified is set, last_receive keeps the store's
// 4444 rather than the file's 9999, and the page and each object are dated by the clock, not the
// file's 1000 and 10.
TEST(MemoFileImport, ImportedPagesAreModifiedDatedNowAndKeepTheirOwnReceiveTime) {
    for (MemoImportHost::Answer answer : {MemoImportHost::Answer::Merge, MemoImportHost::Answer::Replace}) {
        Fixture f;
        memo::MemoPackage* own = f.store.package_for("http://a.test/", true);
        own->last_receive = 4444;
        own->modified = false;
        auto incoming = Fixture::page("http://a.test/", 2);
        incoming->last_receive = 9999;
        for (std::size_t i = 0; i < incoming->object_count(); ++i) incoming->object_at(i)->set_time(10);
        const std::string path = f.write_memo_file({incoming.get()});

        f.host.answer = answer;
        ASSERT_TRUE(import_memo_file(path, f.store, f.host));
        memo::MemoPackage* stored = f.store.package_for("http://a.test/", false);
        EXPECT_TRUE(stored->modified);
        EXPECT_EQ(stored->last_receive, 4444);
        EXPECT_EQ(stored->time, 1'900'000'000);
        ASSERT_EQ(stored->object_count(), 2u);
        for (std::size_t i = 0; i < stored->object_count(); ++i) EXPECT_EQ(stored->object_at(i)->time(), 1'900'000'000);
    }
}

// The package with an empty address is not stored, and the only tab opened is the named one that
// follows it.
TEST(MemoFileImport, PackagesWithoutAnAddressAreSkippedAndNeverOpened) {
    Fixture f;
    auto nameless = Fixture::page("", 1);
    auto named = Fixture::page("http://b.test/", 1);
    const std::string path = f.write_memo_file({nameless.get(), named.get()});
    EXPECT_TRUE(import_memo_file(path, f.store, f.host));
    EXPECT_EQ(f.host.tabs, std::vector<std::string>{"http://b.test/"});
    // Even with create set, the store gives null for an empty address.
    EXPECT_EQ(f.store.package_for("", true), nullptr);
    EXPECT_EQ(f.store.package_for("http://b.test/", false)->object_count(), 1u);
}

TEST(MemoFileImport, UnreadableFilesShowTheMessageAndChangeNothing) {
    Fixture f;
    auto incoming = Fixture::page("http://a.test/", 2);
    const std::string good = f.write_memo_file({incoming.get()});
    std::string bytes = testing_support::read_file_bytes(good);
    // Half of a valid file, so reading fails partway through the first package.
    testing_support::write_file_bytes(f.dir.file("cut.pmo"), bytes.substr(0, bytes.size() / 2));

    for (const std::string& path : {f.dir.file("absent.pmo"), f.dir.file("cut.pmo")}) {
        // Only errors is cleared; tabs and the store are shared across both paths, so the second
        // pass also shows that the first left nothing behind.
        f.host.errors.clear();
        EXPECT_FALSE(import_memo_file(path, f.store, f.host)) << path;
        // Both a missing file and a cut file give false and exactly one kReadFailedMessage, and
        // the truncated package leaves no page for its address.
        EXPECT_EQ(f.host.errors, std::vector<std::string>{kReadFailedMessage});
        EXPECT_TRUE(f.host.tabs.empty());
        EXPECT_EQ(f.store.package_for("http://a.test/", false), nullptr);
    }
}

// A zero-byte file counts as a file with no packages: success, no tab and no error, unlike the cut
// file.
TEST(MemoFileImport, EmptyFileOpensNothing) {
    Fixture f;
    testing_support::write_file_bytes(f.dir.file("empty.pmo"), "");
    EXPECT_TRUE(import_memo_file(f.dir.file("empty.pmo"), f.store, f.host));
    EXPECT_TRUE(f.host.tabs.empty());
    EXPECT_TRUE(f.host.errors.empty());
}

}  // namespace
