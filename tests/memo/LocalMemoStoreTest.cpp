/*
 * Checks LocalMemoStore, which keeps one package per page address in a memory cache backed by one
 * file per page in a folder. Each test builds a store over a temporary folder, a FakeHost that
 * stands in for the browser (view metrics, private pages, server deletes) and a TestClock, and
 * then drives it through package_for, changed, flush_now, save_all and the received-package calls.
 * A later store opened on the same folder plays the next run, so what counts is what reached the
 * disk. FaultyFileSystem adds read, rename and disk-full failures. The host's run_pending runs the
 * store's delayed work, so tests choose when announcements and background writes happen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/ChunkBytes.h"
#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/FileName.h"
#include "foundation/util/ShiftJis.h"
#include "memo/LocalMemoStore.h"
#include "memo/MemoFile.h"
#include "memo/StampObject.h"
#include "support/FaultyFileSystem.h"
#include "support/NullStoreHost.h"
#include "memo/UnsentList.h"
#include "support/TempDir.h"

using namespace memo;

namespace {

class FakeHost : public testing_support::NullStoreHost {
public:
    std::optional<ViewMetrics> view;
    std::vector<std::string> deletes;
    bool follow = false;

    std::optional<ViewMetrics> active_view() const override { return view; }
    // 777 is a width no view gives, so a package that carries it must have taken the host's
    // default instead of an active view.
    std::int32_t default_page_width() const override { return 777; }
    // rfind with a start of 0 can only match at position 0, so this is a starts-with test.
    bool is_private(const std::string& address) const override { return address.rfind("http://private/", 0) == 0; }
    void queue_server_delete(const std::string& address) override { deletes.push_back(address); }
    bool positions_follow_server() const override { return follow; }
};

// A clock the test moves by hand.
struct TestClock {
    // The lambda reads current on every call, so a test moves time by adding to current and every
    // later clock reading sees the new value while scope lives.
    Time current = 1'800'000'000;
    ScopedClock scope{[this] { return current; }};
};

// Members are built in declaration order: dir and clock exist before store, so the store gets a
// real folder and the test clock from its first call. They are destroyed in reverse order, so the
// store goes before both.
struct Fixture {
    testing_support::TempDir dir;
    FakeHost host;
    TestClock clock;
    LocalMemoStore store{dir.path(), host};
    std::vector<std::string> log;
    Fixture() {
        // Debug log lines are collected in log for the fixture's lifetime.
        tarn::dlog().set_capture([this](const std::string& line) { log.push_back(line); });
    }
    // Clears the capture so that no later log line reaches a lambda holding this destroyed
    // fixture.
    ~Fixture() { tarn::dlog().set_capture({}); }

    // Writes a package file straight to disk, past the store's cache, under the file name the
    // store would look up; a later package_for is therefore a load from disk, not a cache hit.
    void write_file(const std::string& address, Time time, int objects) {
        MemoPackage package;
        package.address = address;
        package.time = time;
        for (int i = 0; i < objects; ++i) package.add_object(std::make_unique<StampObject>());
        // store_address is applied first so that an index-page address and its folder name the
        // same file.
        tarn::AtomicFileStream file(store.package_path(LocalMemoStore::store_address(address)));
        package.write(file);
        ASSERT_TRUE(file.commit());
    }
    bool file_exists(const std::string& address) const {
        return std::filesystem::exists(store.package_path(LocalMemoStore::store_address(address)));
    }
};

}  // namespace

TEST(LocalMemoStore, StoreAddressSharesIndexPagesOnly) {
    struct Case {
        const char* address;
        const char* expected;
    } cases[] = {
        {"http://a/dir/index.html", "http://a/dir/"},
        {"http://a/dir/index.htm", "http://a/dir/"},
        {"http://a/dir/", "http://a/dir/"},
        {"http://a/index.html?long=query", "http://a/index.html?long=query"},  // more than 10 from the end
        {"http://a/indexes", "http://a/"},
        {"", ""},
    };
    // index.html and index.htm collapse to their folder; the query case keeps its full address,
    // and an empty address stays empty.
    for (const Case& c : cases) EXPECT_EQ(LocalMemoStore::store_address(c.address), c.expected) << c.address;
}

TEST(LocalMemoStore, CreatesWithTheActiveViewOrTheDefaults) {
    Fixture f;
    // Without create, a page the store has never seen gives null.
    EXPECT_EQ(f.store.package_for("http://x/", false), nullptr);
    // An empty address gets no package even when creation is asked for.
    EXPECT_EQ(f.store.package_for("", true), nullptr);
    MemoPackage* fresh = f.store.package_for("http://x/index.html", true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->address, "http://x/");
    // No active view is set yet, so the width comes from the host's default (777) and the text
    // size is 2.
    EXPECT_EQ(fresh->page_width, 777);
    EXPECT_EQ(fresh->text_size, 2u);
    EXPECT_TRUE(fresh->modified);
    EXPECT_EQ(fresh->time, f.clock.current);
    // The index-page address and its folder reach the same package pointer.
    EXPECT_EQ(f.store.package_for("http://x/", false), fresh) << "folder and index page share one memo";
    // Once a view is active, a new package takes the view's width and text size instead of the
    // defaults.
    f.host.view = StoreHost::ViewMetrics{1280, 4};
    MemoPackage* other = f.store.package_for("http://y/", true);
    EXPECT_EQ(other->page_width, 1280);
    EXPECT_EQ(other->text_size, 4u);
}

TEST(LocalMemoStore, DeletionRecordsLiveForOneDay) {
    // 86400 is one day in seconds: an age of exactly one day still finds the record, one second
    // more does not.
    for (Time age : {Time{60}, Time{86400}, Time{86401}}) {
        Fixture f;
        MemoPackage* package = f.store.package_for("http://d/", true);
        package->add_object(std::make_unique<StampObject>());
        // Dropping keeps the package as an empty record under its address and queues a server
        // delete, so the deletion itself can be stored.
        f.store.drop_package(*package);
        EXPECT_EQ(package->object_count(), 0u);
        EXPECT_EQ(package->address, "http://d/");
        EXPECT_EQ(f.host.deletes, std::vector<std::string>{"http://d/"});
        // The record reaches disk, which a second store reads as a later run would.
        f.store.flush_now();
        ASSERT_TRUE(f.file_exists("http://d/"));

        // A later run finds the record on disk.
        FakeHost host;
        LocalMemoStore later(f.dir.path(), host);
        // The clock moves after the second store is built and before its lookup, so only the
        // lookup sees the record's age.
        f.clock.current += age;
        MemoPackage* found = later.package_for("http://d/", false);
        if (age <= 86400) {
            ASSERT_NE(found, nullptr) << age;
            EXPECT_EQ(found->object_count(), 0u);
        } else {
            EXPECT_EQ(found, nullptr) << age;
            // The lookup that finds the record expired also removes its file.
            EXPECT_FALSE(f.file_exists("http://d/")) << "an expired record is removed";
        }
    }
}

TEST(LocalMemoStore, PrivatePagesAreNotDeletedOnTheServer) {
    Fixture f;
    f.store.drop_package(*f.store.package_for("http://private/page", true));
    // Dropping a private page queues no server delete.
    EXPECT_TRUE(f.host.deletes.empty());
}

// Three cached packages were last used 90, 3 and 1 minutes before start; loading a fourth from
// disk evicts those unused for more than two minutes, so m90 and m3 go and m1 stays.
TEST(LocalMemoStore, LoadExpiresPackagesUnusedForTwoMinutes) {
    Fixture f;
    const Time start = f.clock.current;
    for (const char* address : {"http://m90/", "http://m3/", "http://m1/"}) f.store.package_for(address, true);
    f.store.package_for("http://m90/", false)->cache_time = start - 90 * 60;
    f.store.package_for("http://m3/", false)->cache_time = start - 3 * 60;
    f.store.package_for("http://m1/", false)->cache_time = start - 60;
    // Touching them above refreshed their cache times; set them again.
    for (auto& p : f.store.cached()) {
        if (p->address == "http://m90/") p->cache_time = start - 90 * 60;
        if (p->address == "http://m3/") p->cache_time = start - 3 * 60;
        if (p->address == "http://m1/") p->cache_time = start - 60;
    }
    // A file on disk makes the next lookup a load, and the load is what runs the expiry.
    f.write_file("http://loaded/", start, 1);
    ASSERT_NE(f.store.package_for("http://loaded/", false), nullptr);
    std::vector<std::string> cached;
    for (auto& p : f.store.cached()) cached.push_back(p->address);
    // Only m1 is left of the three, beside the newly loaded page.
    EXPECT_EQ(cached, (std::vector<std::string>{"http://m1/", "http://loaded/"}));
    // The evicted packages were new and therefore modified, so eviction writes their files before
    // letting them go.
    EXPECT_TRUE(f.file_exists("http://m90/")) << "evicted packages are written back";
    EXPECT_TRUE(f.file_exists("http://m3/"));
}

TEST(LocalMemoStore, FilesThatCannotBeReadAreMovedAsideNeverDeleted) {
    Fixture f;
    // A package whose only content is an address chunk, later cut three bytes short.
    std::string partial = fixture::chunk("PACK", fixture::chunk("SURL", fixture::str("http://cut/")));
    struct Case {
        const char* address;
        std::string bytes;
    } cases[] = {
        {"http://wrong/", fixture::chunk("NOPE", "")},                  // no package chunk
        {"http://cut/", partial.substr(0, partial.size() - 3)},         // cut short
        {"http://nameless/", fixture::chunk("PACK", fixture::chunk("SURL", fixture::str("")))},
    };
    for (const Case& c : cases) {
        // These addresses are already folder addresses, so store_address would not change their
        // file names.
        std::string path = f.store.package_path(c.address);
        testing_support::write_file_bytes(path, c.bytes);
        EXPECT_EQ(f.store.package_for(c.address, false), nullptr) << c.address;
        // A damaged file moves to a damaged/ subfolder under its own file name.
        std::string aside = f.dir.file("damaged/" + std::filesystem::path(path).filename().string());
        EXPECT_FALSE(std::filesystem::exists(path)) << c.address;
        // The moved file keeps every original byte.
        EXPECT_EQ(testing_support::read_file_bytes(aside), c.bytes) << c.address << ": kept whole";
        // A new memo for the page starts afresh; a second damaged file keeps the first. A file
        // put into the folder from outside is seen once the store stops taking the page for
        // one without a file.
        testing_support::write_file_bytes(path, c.bytes);
        // Advancing by kMissLifetime makes the store look on disk again instead of trusting its
        // record that the page has no file.
        f.clock.current += LocalMemoStore::kMissLifetime;
        EXPECT_EQ(f.store.package_for(c.address, false), nullptr);
        // A second damaged copy with the same name gets a ".1" suffix, so the first copy stays as
        // it was.
        EXPECT_EQ(testing_support::read_file_bytes(aside + ".1"), c.bytes) << c.address;
    }
}

// A read that fails through the file system is not taken as damage: the file stays in place and no
// damaged folder is made.
TEST(LocalMemoStore, AFileUnreadableForNowIsLeftWhereItIs) {
    testing_support::FaultyFileSystem fs;
    testing_support::TempDir dir;
    FakeHost host;
    LocalMemoStore store(dir.path(), host, fs);
    std::string path = store.package_path("http://a/");
    testing_support::write_file_bytes(path, "whatever");
    fs.make_unreadable(path);
    EXPECT_EQ(store.package_for("http://a/", false), nullptr);
    EXPECT_EQ(testing_support::read_file_bytes(path), "whatever");
    EXPECT_FALSE(std::filesystem::exists(dir.file("damaged")));
}

TEST(LocalMemoStore, APackageThatCannotBeWrittenStaysCachedAndItsFileUntouched) {
    testing_support::FaultyFileSystem fs;
    testing_support::TempDir dir;
    FakeHost host;
    TestClock clock;
    LocalMemoStore store(dir.path(), host, fs);
    MemoPackage* page = store.package_for("http://a/", true);
    page->add_object(std::make_unique<StampObject>());
    // A first save with the file system working leaves a known good file.
    ASSERT_TRUE(store.save_all());
    std::string saved = testing_support::read_file_bytes(store.package_path("http://a/"));

    // A second object marks the package modified, so it needs writing again.
    page->add_object(std::make_unique<StampObject>());
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "disk full" : "renames fail");
        std::string other = full ? "http://b0/" : "http://b1/";
        MemoPackage stored;
        stored.address = other;
        stored.add_object(std::make_unique<StampObject>());
        // The other page's file is written before the faults are turned on, so loading it can
        // still succeed.
        ASSERT_TRUE(write_package_file(stored, store.package_path(other)));
        fs.disk_full = full;
        fs.renames_fail = !full;
        EXPECT_FALSE(store.save_all());
        // Another page's load expires the unused one, which cannot leave unwritten.
        clock.current += LocalMemoStore::kCacheLifetime + 1;
        ASSERT_NE(store.package_for(other, false), nullptr);
        // A modified package whose write failed is neither evicted nor lost.
        EXPECT_EQ(store.cached().front(), page) << "still cached";
        EXPECT_TRUE(page->modified);
        // A failed write leaves the earlier good file untouched, for a full disk and for a failing
        // rename alike.
        EXPECT_EQ(testing_support::read_file_bytes(store.package_path("http://a/")), saved);
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
        // Neither kind of failure leaves a ".tmp-" file behind in the folder.
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.find(".tmp-") != n.npos; }), 0);
    }
    // disk_full is already false after the second pass, so clearing renames_fail makes every write
    // work again.
    fs.renames_fail = false;
    EXPECT_TRUE(store.save_all());
    MemoPackage back;
    tarn::MemoryStream in(testing_support::read_file_bytes(store.package_path("http://a/")));
    ASSERT_TRUE(back.read(in));
    // The retry writes both objects, including the one added while writes failed.
    EXPECT_EQ(back.object_count(), 2u);
}

TEST(LocalMemoStore, TemporaryFilesOfInterruptedWritesGoAtStart) {
    testing_support::TempDir dir;
    FakeHost host;
    // A real package file whose address happens to contain ".tmp-"; it must survive start-up.
    std::string page = dir.file(tarn::package_file_name("http://a/b.tmp-1"));
    testing_support::write_file_bytes(page, "a page whose address holds the mark");
    // A name of the form the store gives temporary files, left by a write that never finished.
    testing_support::write_file_bytes(dir.file("http%3A%2F%2Fa%2F.pmo.tmp-123-4"), "half");
    // The clean-up happens in the constructor, before any lookup.
    LocalMemoStore store(dir.path(), host);
    EXPECT_FALSE(std::filesystem::exists(dir.file("http%3A%2F%2Fa%2F.pmo.tmp-123-4")));
    EXPECT_TRUE(std::filesystem::exists(page));
}

TEST(LocalMemoStore, ApplyReceivedTakesOnlyNewerPackages) {
    struct Case {
        // With local_from_server, the local time came from the server's own copy, and an equal
        // time is then taken as well.
        Time local;  // 0: no local package
        Time received;
        bool taken;
        bool local_from_server = false;
    } cases[] = {{0, 100, true},
                 {100, 50, false},
                 {100, 100, false},
                 {100, 150, true},
                 // Another change within the second of the server's copy held here.
                 {100, 100, true, true},
                 {100, 50, false, true}};
    for (const Case& c : cases) {
        Fixture f;
        if (c.local != 0) {
            MemoPackage* local = f.store.package_for("http://r/", true);
            local->time = c.local;
            // Not modified, so no unsent local change stands in the way.
            local->modified = false;
            local->time_from_server = c.local_from_server;
        }
        MemoPackage theirs;
        theirs.address = "http://r/";
        theirs.time = c.received;
        theirs.last_receive = 4242;
        theirs.add_object(std::make_unique<StampObject>());
        f.store.apply_received({&theirs});
        MemoPackage* now_local = f.store.package_for("http://r/", false);
        ASSERT_NE(now_local, nullptr);
        // Only a strictly newer time replaces a local package, except the equal time held from the
        // server; an older time never does.
        EXPECT_EQ(now_local->object_count(), c.taken ? 1u : 0u) << c.local << " vs " << c.received;
        // A received package is stored as the server's state, so it is not marked for sending
        // back.
        EXPECT_FALSE(now_local->modified) << "a received package is no local change";
    }
}

TEST(LocalMemoStore, SaveAllWritesEveryCachedPackage) {
    Fixture f;
    f.store.package_for("http://a/", true)->add_object(std::make_unique<StampObject>());
    // This page has no objects; only the page with an object is checked after the restart.
    f.store.package_for("http://b/", true);
    f.store.save_all();
    FakeHost host;
    LocalMemoStore again(f.dir.path(), host);
    ASSERT_NE(again.package_for("http://a/", false), nullptr);
    EXPECT_EQ(again.package_for("http://a/", false)->object_count(), 1u);
}

namespace {

// Lists the cached packages still flagged modified, which the tests use as the pages still to be
// sent.
std::vector<std::string> modified_addresses(const LocalMemoStore& store) {
    std::vector<std::string> addresses;
    for (const MemoPackage* package : store.cached())
        if (package->modified) addresses.push_back(package->address);
    return addresses;
}

}  // namespace

TEST(LocalMemoStore, UnsentChangesOutliveARestartAndTheCache) {
    Fixture f;
    const Time start = f.clock.current;
    f.store.package_for("http://unsent/", true)->add_object(std::make_unique<StampObject>());
    f.store.package_for("http://private/x", true)->add_object(std::make_unique<StampObject>());
    MemoPackage* sent = f.store.package_for("http://sent/", true);
    sent->add_object(std::make_unique<StampObject>());
    // Cleared by hand, as if the server had stored it.
    sent->modified = false;  // the server stored it
    // Unsent, and pushed out of the cache by a later load.
    f.store.package_for("http://evicted/", true)->add_object(std::make_unique<StampObject>());
    for (MemoPackage* package : f.store.cached())
        if (package->address == "http://evicted/") package->cache_time = start - 10 * 60;
    f.write_file("http://loaded/", start, 1);
    ASSERT_NE(f.store.package_for("http://loaded/", false), nullptr);
    // The two still cached and modified are the unsent page and the private one; the loaded page
    // came from its file unmodified.
    ASSERT_EQ(modified_addresses(f.store).size(), 2u) << "the evicted one left the cache";
    ASSERT_TRUE(f.store.save_all());

    // The next run.
    FakeHost host;
    LocalMemoStore again(f.dir.path(), host);
    // A new store caches nothing until load_unsent brings the unsent pages back.
    EXPECT_TRUE(again.cached().empty());
    // Two come back: the unsent page and the evicted one that had left the cache. The private page
    // and the sent page are not listed.
    EXPECT_EQ(again.load_unsent(), 2u);
    std::vector<std::string> unsent = modified_addresses(again);
    std::sort(unsent.begin(), unsent.end());
    EXPECT_EQ(unsent, (std::vector<std::string>{"http://evicted/", "http://unsent/"}));
    EXPECT_EQ(again.package_for("http://unsent/", false)->object_count(), 1u);

    // Once the server stored them, nothing is left to send.
    for (MemoPackage* package : again.cached()) package->modified = false;
    ASSERT_TRUE(again.save_all());
    // When nothing is left to send, saving removes the unsent list file instead of writing an
    // empty one.
    EXPECT_FALSE(std::filesystem::exists(f.dir.file(kUnsentFileName)));
    LocalMemoStore third(f.dir.path(), host);
    EXPECT_EQ(third.load_unsent(), 0u);
}

TEST(LocalMemoStore, WithoutAServerChangedPagesAreNotKeptForLater) {
    Fixture f;
    // An earlier run's unsent list, naming a page that has a file.
    ASSERT_TRUE(write_unsent_list(tarn::FileSystem::real(), f.dir.path(), {"http://earlier/"}));
    f.write_file("http://earlier/", f.clock.current, 1);
    LocalMemoStore store(f.dir.path(), f.host);
    // While not sharing, the drawn page is kept off the unsent list, but the earlier entry stays.
    store.set_sharing(false);
    store.package_for("http://drawn/", true)->add_object(std::make_unique<StampObject>());
    ASSERT_TRUE(store.save_all());

    // A later run with a server sends what an earlier run with one left, not the page drawn
    // while there was none.
    FakeHost host;
    LocalMemoStore again(f.dir.path(), host);
    EXPECT_EQ(again.load_unsent(), 1u);
    EXPECT_EQ(modified_addresses(again), (std::vector<std::string>{"http://earlier/"}));
}

TEST(LocalMemoStore, AnUnsentPageWhoseFileIsGoneIsForgotten) {
    Fixture f;
    ASSERT_TRUE(write_unsent_list(tarn::FileSystem::real(), f.dir.path(), {"http://gone/"}));
    FakeHost host;
    LocalMemoStore store(f.dir.path(), host);
    // An entry with no file behind it is dropped and not counted.
    EXPECT_EQ(store.load_unsent(), 0u);
    ASSERT_TRUE(store.save_all());
    // Dropping the only entry leaves nothing to list, so the save removes the list file.
    EXPECT_FALSE(std::filesystem::exists(f.dir.file(kUnsentFileName)));
}

TEST(UnsentList, DamagedFilesGiveWhatCanBeReadAndNeverMore) {
    const std::string two = encode_unsent_list({"http://a/", "http://b/"});
    std::string lying_count = two;
    // The count is raised far above the two entries present; the decoder returns only what it can
    // read.
    lying_count[8] = '\xff';  // the count, after tag and length
    std::string long_string = two;
    // The first address's length now runs past the data, so nothing at all is returned.
    long_string[12] = '\x7f';  // the first address's length
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> addresses;
    };
    const std::vector<Case> cases = {
        {"whole", two, {"http://a/", "http://b/"}},
        {"empty file", "", {}},
        {"another chunk", "PACK" + two.substr(4), {}},
        {"cut inside the header", two.substr(0, 6), {}},
        {"cut inside the second address", two.substr(0, two.size() - 3), {}},
        {"a count larger than the entries", lying_count, {"http://a/", "http://b/"}},
        {"a length past the end", long_string, {}},
        {"an empty address", encode_unsent_list({"", "http://c/"}), {"http://c/"}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_unsent_list(c.bytes), c.addresses) << c.name;
}

// Every consumer of the memos hears of a change from the store, once per key, after the
// change and never from inside it; the generation tells a stale copy from a fresh one.
TEST(LocalMemoStore, ChangesAreAnnouncedOncePerKeyFromTheMainLoop) {
    Fixture f;
    std::vector<std::string> heard;
    std::vector<std::string> late;
    // The subscription is held here; resetting it at 858 stops further notices to this callback.
    ChangeNotice::Subscription first = f.store.subscribe([&](const std::string& key) { heard.push_back(key); });
    ChangeNotice::Subscription second;
    second = f.store.subscribe([&](const std::string& key) {
        late.push_back(key);
        // Resetting its own subscription while being called must not break the delivery to the
        // other subscriber.
        second.reset();  // hears of one key, then goes while it is being told
    });
    const LocalMemoStore::Generation before = f.store.generation("http://a/index.html");
    f.store.package_for("http://a/", true)->add_object(std::make_unique<StampObject>());
    f.store.changed("http://a/index.html");
    f.store.changed("http://a/");
    f.store.changed("http://b/");
    EXPECT_TRUE(heard.empty()) << "not from inside the change";
    // Each change advances the generation, and b, changed after a, gets a higher one.
    EXPECT_GT(f.store.generation("http://a/"), before);
    EXPECT_GT(f.store.generation("http://b/"), f.store.generation("http://a/"));
    // Notices are delivered only here, when the host runs its queued work.
    f.host.run_pending();
    EXPECT_EQ(heard, (std::vector<std::string>{"http://a/", "http://b/"}));
    EXPECT_EQ(late, std::vector<std::string>{"http://a/"});

    // A package that only comes back into memory is no change anyone is told of, but it is
    // another object: its generation moves on.
    f.store.flush_now();
    f.clock.current += LocalMemoStore::kCacheLifetime + 1;
    f.write_file("http://c/", f.clock.current, 1);
    // Loading c after kCacheLifetime has passed evicts a and b.
    ASSERT_NE(f.store.package_for("http://c/", false), nullptr);  // expires a and b
    const LocalMemoStore::Generation cached = f.store.generation("http://a/");
    ASSERT_NE(f.store.package_for("http://a/", false), nullptr);
    // Reloaded from its file, a is a new package object, so its generation differs from the one it
    // had while out of the cache.
    EXPECT_NE(f.store.generation("http://a/"), cached);
    heard.clear();
    f.host.run_pending();
    // A reload alone sends no notice.
    EXPECT_TRUE(heard.empty());
    first.reset();
    f.store.changed("http://a/");
    f.host.run_pending();
    EXPECT_TRUE(heard.empty()) << "unsubscribed";
}

// A crash loses at most what was drawn in the last second: every change, and which pages
// are still unsent, reaches the disk through the store's writer without a close.
TEST(LocalMemoStore, ChangesReachTheirFilesSoonWithoutAClose) {
    Fixture f;
    MemoPackage* page = f.store.package_for("http://drawn/", true);
    page->add_object(std::make_unique<StampObject>());
    f.store.changed("http://drawn/");
    // The change queues work on the host instead of writing at once.
    EXPECT_FALSE(f.file_exists("http://drawn/")) << "off the user-interface thread, a moment later";
    ASSERT_GE(f.host.waiting(), 1u);
    f.host.run_pending();  // the write a second later hands the package to the writer
    f.store.flush_now();   // and waits for it

    // What a restart after a kill finds: the stroke, and the page still to be sent.
    FakeHost host;
    LocalMemoStore after_kill(f.dir.path(), host);
    // The unsent list was written along with the page, so the page comes back as one to send.
    EXPECT_EQ(after_kill.load_unsent(), 1u);
    MemoPackage* found = after_kill.package_for("http://drawn/", false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->object_count(), 1u);
    // Coming back through the unsent list, the package is marked modified again.
    EXPECT_TRUE(found->modified);

    // A later change rewrites it; a new package nothing was drawn into is not written.
    page->add_object(std::make_unique<StampObject>());
    f.store.changed("http://drawn/");
    // A package created but never drawn into stays off the disk.
    f.store.package_for("http://untouched/", true);
    f.host.run_pending();
    f.store.flush_now();
    LocalMemoStore later(f.dir.path(), host);
    EXPECT_EQ(later.package_for("http://drawn/", false)->object_count(), 2u);
    EXPECT_FALSE(f.file_exists("http://untouched/"));
}

// Pages without memos are looked up at every scroll report and drag: the disk is asked
// once, until the store makes a file or a while has passed.
TEST(LocalMemoStore, APageWithoutAFileIsNotLookedForOnDiskAgainAndAgain) {
    testing_support::FaultyFileSystem fs;
    testing_support::TempDir dir;
    FakeHost host;
    TestClock clock;
    LocalMemoStore store(dir.path(), host, fs);
    int reads = 0;
    // Counts every read the store asks of the file system.
    fs.on_read([&](const std::string&) { ++reads; });
    for (int i = 0; i < 5; ++i) EXPECT_EQ(store.package_for("http://plain/", false), nullptr);
    // Five lookups of a page without a file read the disk once.
    EXPECT_EQ(reads, 1);
    clock.current += LocalMemoStore::kMissLifetime;
    EXPECT_EQ(store.package_for("http://plain/", false), nullptr);
    // After kMissLifetime the miss record has expired and the disk is asked again, once.
    EXPECT_EQ(reads, 2);
    // Drawn into, written, let go and wanted again: read from its file.
    store.package_for("http://plain/", true)->add_object(std::make_unique<StampObject>());
    store.changed("http://plain/");
    // The store's own write of the page replaces its record that the page has no file.
    store.flush_now();
    {
        // A second store in the same folder writes another page, so the first store must load it
        // from disk, and that load runs the expiry.
        LocalMemoStore elsewhere(dir.path(), host);
        elsewhere.package_for("http://other/", true)->add_object(std::make_unique<StampObject>());
        elsewhere.save_all();
    }
    clock.current += LocalMemoStore::kCacheLifetime + 1;
    store.package_for("http://other/", false);  // its load expires the first
    // The plain page was written by the flush, so it could be evicted and only the other page
    // remains.
    ASSERT_EQ(store.cached().size(), 1u);
    MemoPackage* back = store.package_for("http://plain/", false);
    ASSERT_NE(back, nullptr);
    // The page is found on disk and read, not answered from the expired miss record.
    EXPECT_EQ(back->object_count(), 1u);
}

// A share reply is never a way to write a private page's memo.
TEST(LocalMemoStore, RepliesNeverWritePrivatePages) {
    Fixture f;
    MemoPackage theirs;
    theirs.address = "http://private/x";
    theirs.time = f.clock.current;
    theirs.add_object(std::make_unique<StampObject>());
    // Neither a received package nor a commit reply makes a package for a private page.
    f.store.apply_received({&theirs});
    f.store.apply_commit(theirs, {});
    EXPECT_EQ(f.store.package_for("http://private/x", false), nullptr);
    f.store.save_all();
    // After save_all there is still no file for the private page.
    EXPECT_FALSE(f.file_exists("http://private/x"));
}
