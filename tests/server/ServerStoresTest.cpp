/*
 * Tests the server's settings file and its stores against a fixed clock and temporary directories.
 * Settings are saved and read back, and values that are out of range or unreadable fall back to
 * defaults. The user list and message store age their entries against the clock, and the file
 * package store writes, searches, deletes and expires packages. A second group runs a ServerCore
 * over a file system the test breaks or holds: failed writes answer ERRO without losing the
 * package, and a slow file read blocks only its own request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <future>
#include <limits>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/util/ShiftJis.h"
#include "memo/StampObject.h"
#include "server/FilePackageStore.h"
#include "server/MessageStore.h"
#include "server/ServerCore.h"
#include "server/ServerSettings.h"
#include "server/UserList.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

using namespace server;
using testing_support::read_file_bytes;
using testing_support::TempDir;

namespace {

// A fixed current time in seconds, and one day as 24 × 60 × 60 = 86400 seconds.
constexpr memo::Time kNow = 1'800'000'000;
constexpr memo::Time kDay = 24 * 60 * 60;

// While a Clock lives, memo's clock reads this object's `current`, so a test moves time by
// changing that field.
struct Clock {
    memo::Time current = kNow;
    memo::ScopedClock scope{[this] { return current; }};
};

// Each call adds a new package with `objects` StampObjects to a function-static vector, so the
// returned reference stays valid after the call and across tests.
memo::MemoPackage& package_with(const std::string& address, int objects) {
    static std::vector<std::unique_ptr<memo::MemoPackage>> kept;
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = address;
    for (int i = 0; i < objects; ++i) package->add_object(std::make_unique<memo::StampObject>());
    kept.push_back(std::move(package));
    return *kept.back();
}

}  // namespace

TEST(ServerSettingsFile, WritesTheFixedFormAndReadsItBack) {
    TempDir dir;
    ServerSettings settings;
    // The ampersand and quotes must come out escaped as &amp; and &quot; and read back unchanged.
    settings.cache_path = "/srv/a&b \"memo\"";
    ASSERT_TRUE(save_server_settings(dir.file("vantord.xml"), settings));
    EXPECT_EQ(read_file_bytes(dir.file("vantord.xml")),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<vantord>\r\n"
              "\t<port value=\"18707\"/>\r\n\t<cache_time value=\"2\"/>\r\n"
              "\t<cache_path value=\"/srv/a&amp;b &quot;memo&quot;\"/>\r\n\t<keep_msg value=\"10\"/>\r\n"
              "</vantord>\r\n");
    ServerSettings back;
    // Set to a value the file does not hold, so reading 18707 proves the port came from the file.
    back.port = 1;
    ASSERT_TRUE(load_server_settings(dir.file("vantord.xml"), back));
    EXPECT_EQ(back.port, 18707);
    EXPECT_EQ(back.cache_path, settings.cache_path);

    // The root is not "vantord", one element is unknown, "7days" is read by its decimal prefix as
    // 7, and the non-numeric port "abc" gives 0.
    testing_support::write_file_bytes(dir.file("odd.xml"),
                                      "<x><keep_msg value=\"7days\"/><other value=\"1\"/><port value=\"abc\"/></x>");
    ServerSettings odd;
    ASSERT_TRUE(load_server_settings(dir.file("odd.xml"), odd));
    EXPECT_EQ(odd.keep_msg, 7) << "a decimal prefix, whatever the root is called";
    EXPECT_EQ(odd.port, 0);
    // A missing file answers false.
    EXPECT_FALSE(load_server_settings(dir.file("missing.xml"), odd));
}

TEST(ServerSettingsFile, ConnectionLimitsAreWrittenOnlyWhenChangedAndBadOnesFallBack) {
    TempDir dir;
    ServerSettings settings;
    settings.max_connections = 8;
    settings.request_timeout = 5;
    ASSERT_TRUE(save_server_settings(dir.file("vantord.xml"), settings));
    std::string file = read_file_bytes(dir.file("vantord.xml"));
    // The two connection limits appear after keep_msg only because they differ from their
    // defaults.
    EXPECT_NE(file.find("\t<keep_msg value=\"10\"/>\r\n\t<max_connections value=\"8\"/>\r\n"
                        "\t<request_timeout value=\"5\"/>\r\n</vantord>\r\n"),
              std::string::npos)
        << file;
    ServerSettings back;
    ASSERT_TRUE(load_server_settings(dir.file("vantord.xml"), back));
    EXPECT_EQ(back.max_connections, 8);
    EXPECT_EQ(back.request_timeout, 5);

    struct Case {
        const char* value;
        int connections;
        int seconds;
    };
    const int c0 = ServerSettings::kDefaultMaxConnections, s0 = ServerSettings::kDefaultRequestTimeout;
    // Each value is written to both fields. "20s" gives 20 by its prefix; "0", "-3", "abc" and ""
    // give the defaults; 65536 is kept for both, but 86400 is kept only as a timeout, so the
    // connection limit's upper bound lies between 65536 and 86399; "9999999999" is too large for
    // both.
    const Case cases[] = {
        {"12", 12, 12},        {"20s", 20, 20},  {"0", c0, s0},       {"-3", c0, s0}, {"abc", c0, s0},
        {"", c0, s0},          {"1", 1, 1},      {"65536", 65536, 65536}, {"86400", c0, 86400},
        {"9999999999", c0, s0},
    };
    for (const Case& c : cases) {
        testing_support::write_file_bytes(dir.file("limits.xml"), std::string("<vantord><max_connections value=\"") +
                                                                      c.value + "\"/><request_timeout value=\"" +
                                                                      c.value + "\"/></vantord>");
        ServerSettings loaded;
        loaded.max_connections = 3;  // not kept: a bad value gives the default
        loaded.request_timeout = 3;
        ASSERT_TRUE(load_server_settings(dir.file("limits.xml"), loaded));
        EXPECT_EQ(loaded.max_connections, c.connections) << "'" << c.value << "'";
        EXPECT_EQ(loaded.request_timeout, c.seconds) << "'" << c.value << "'";
    }
}

TEST(ServerSettingsFile, TheStoreIsKeptAndAFileWithAPasswordIsTheOwnersOnly) {
    TempDir dir;
    ServerSettings settings;
    ASSERT_TRUE(save_server_settings(dir.file("plain.xml"), settings));
    // The default store, files, leaves no store element in the file.
    EXPECT_EQ(read_file_bytes(dir.file("plain.xml")).find("store"), std::string::npos)
        << "files, the default, is not written";

    settings.store = "postgresql://vantord:pw@db/vantord?sslmode=require&application_name=a";
    settings.store_pool = 3;
    ASSERT_TRUE(save_server_settings(dir.file("vantord.xml"), settings));
    // Once a store address (here with a password) is set, the saved file is readable and writable
    // by its owner alone.
    EXPECT_EQ(std::filesystem::status(dir.file("vantord.xml")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ServerSettings back;
    ASSERT_TRUE(load_server_settings(dir.file("vantord.xml"), back));
    EXPECT_EQ(back.store, settings.store) << "the & survives the XML";
    EXPECT_EQ(back.store_pool, 3);

    testing_support::write_file_bytes(dir.file("pool.xml"),
                                      "<vantord><store_pool value=\"1000\"/></vantord>");
    // `back` still holds 3, so seeing the default shows that the out-of-range 1000 replaced it
    // rather than being skipped.
    ASSERT_TRUE(load_server_settings(dir.file("pool.xml"), back));
    EXPECT_EQ(back.store_pool, ServerSettings::kDefaultStorePool) << "out of range";
}

TEST(ServerSettingsFile, NoticeLimitsRoundTripAndBadOnesFallBack) {
    TempDir dir;
    ServerSettings settings;
    ASSERT_TRUE(save_server_settings(dir.file("vantord.xml"), settings));
    EXPECT_EQ(read_file_bytes(dir.file("vantord.xml")).find("heartbeat"), std::string::npos)
        << "defaults are not written";
    settings.max_subscribers = 3;
    settings.max_subscribed_addresses = 4;
    settings.heartbeat = 1;
    settings.stall_timeout = 2;
    ASSERT_TRUE(save_server_settings(dir.file("vantord.xml"), settings));
    ServerSettings back;
    ASSERT_TRUE(load_server_settings(dir.file("vantord.xml"), back));
    EXPECT_EQ(back.max_subscribers, 3);
    EXPECT_EQ(back.max_subscribed_addresses, 4);
    EXPECT_EQ(back.heartbeat, 1);
    EXPECT_EQ(back.stall_timeout, 2);

    // 1000001 subscribers and 65537 addresses exceed their limits, a heartbeat of 0 is refused and
    // "x" is not a number; each field falls back to its default even though `back` held 3, 4, 1
    // and 2.
    testing_support::write_file_bytes(
        dir.file("bad.xml"),
        "<vantord><max_subscribers value=\"1000001\"/><max_subscribed_addresses "
        "value=\"65537\"/><heartbeat value=\"0\"/><stall_timeout value=\"x\"/></vantord>");
    ASSERT_TRUE(load_server_settings(dir.file("bad.xml"), back));
    EXPECT_EQ(back.max_subscribers, ServerSettings::kDefaultMaxSubscribers);
    EXPECT_EQ(back.max_subscribed_addresses, ServerSettings::kDefaultMaxSubscribedAddresses);
    EXPECT_EQ(back.heartbeat, ServerSettings::kDefaultHeartbeat);
    EXPECT_EQ(back.stall_timeout, ServerSettings::kDefaultStallTimeout);
}

TEST(UserListTest, ForgetsAfterThirtyDaysAndKeepsDatesInItsFile) {
    Clock clock;
    UserList users;
    users.seen("old");
    clock.current += 30 * kDay - 3600;  // 29 days 23 hours
    users.seen("new");
    // At 29 days 23 hours both names are still kept.
    EXPECT_EQ(users.names(), (std::vector<std::string>{"old", "new"}));
    clock.current += 3600;  // 30 days
    // Seeing "new" again, now 30 days after "old" was seen, drops "old".
    users.seen("new");
    EXPECT_EQ(users.names(), (std::vector<std::string>{"new"}));

    TempDir dir;
    // A name with XML specials and one in Shift_JIS bytes must survive saving and loading.
    users.seen("say \"hi\" & <go>");
    users.seen(tarn::to_sjis("太郎"));
    ASSERT_TRUE(users.save(dir.file("user.xml")));
    UserList back;
    ASSERT_TRUE(back.load(dir.file("user.xml")));
    EXPECT_EQ(back.names(), users.names());

    testing_support::write_file_bytes(dir.file("u.xml"),
                                      "<userlist><user name=\"a\" time=\"2005/7/3\"/><user name=\"b\" time=\"x\"/></userlist>");
    UserList dated;
    EXPECT_FALSE(dated.load(dir.file("u.xml"))) << "a date that cannot be converted stops the reading";
    ASSERT_EQ(dated.entries().size(), 1u);
    std::tm local{};
    std::time_t t = static_cast<std::time_t>(dated.entries()[0].last_seen);
    localtime_r(&t, &local);
    // "2005/7/3" is read as local midnight: tm_year 105 is 2005 − 1900 and tm_mon 6 is July,
    // counted from 0.
    EXPECT_EQ(local.tm_year, 105);
    EXPECT_EQ(local.tm_mon, 6);
    EXPECT_EQ(local.tm_mday, 3);
    EXPECT_EQ(local.tm_hour, 0);
    ASSERT_TRUE(dated.save(dir.file("again.xml")));
    // Saving again writes the date in the same Y/M/D form.
    EXPECT_NE(read_file_bytes(dir.file("again.xml")).find("time=\"2005/7/3\""), std::string::npos);
}

TEST(MessageStoreTest, DeliversNewestFirstOnceAndDropsOldOnes) {
    Clock clock;
    MessageStore store;
    store.store({"a", "Bob", "first"});
    // Recipient names are compared exactly, so this message to "bob" is not collected by "Bob" and
    // stays in the store.
    store.store({"a", "bob", "lower case"});
    // The two "Bob" messages and the "bob" one are now 10 days 23 hours old; "second" is new.
    clock.current += 10 * kDay + 23 * 3600;
    store.store({"a", "Bob", "second"});
    auto got = store.collect("Bob", 10);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "second");
    EXPECT_EQ(got[1].text, "first") << "collected before old ones are dropped";
    EXPECT_TRUE(store.collect("Bob", 10).empty());
    EXPECT_EQ(store.size(), 1u) << "10 days 23 hours is still kept";
    // One more hour makes the remaining "bob" message 11 days old, and a poll for any name drops
    // it.
    clock.current += 3600;
    store.collect("nobody", 10);
    EXPECT_EQ(store.size(), 0u) << "11 whole days are dropped at anyone's poll";
}

TEST(PackageStoreTest, FilesSearchDeleteAndExpiry) {
    TempDir dir;
    Clock clock;
    ServerSettings settings;
    settings.cache_path = dir.path();
    tarn::Lock lock;
    FilePackageStore store(settings, lock);

    store.commit(package_with("abc:/d?e=1", 1), std::nullopt, std::nullopt);
    // ':', '/' and '?' in the address are percent-encoded in the file name, and '=' is kept,
    // giving "abc%3A%2Fd%3Fe=1.pmo".
    EXPECT_TRUE(std::filesystem::exists(dir.file("abc%3A%2Fd%3Fe=1.pmo"))) << "written at once";

    // Removing an address that was never stored writes no file for it.
    store.remove("http://never/", std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(store.package_path("http://never/")));

    store.commit(package_with("http://Site.ABC/page", 2), std::nullopt, std::nullopt);
    // Dates: "old" at kNow − 23 h, "older" at kNow − 24 h, and the others, "empty" with no
    // objects, at kNow.
    clock.current -= 23 * 3600;
    store.commit(package_with("http://old/", 1), std::nullopt, std::nullopt);
    clock.current = kNow - kDay;
    store.commit(package_with("http://older/", 1), std::nullopt, std::nullopt);
    clock.current = kNow;
    store.commit(package_with("http://empty/", 0), std::nullopt, std::nullopt);

    auto addresses = [&](const share::SearchQuery& query) {
        std::vector<std::string> found;
        for (auto& entry : store.search(query)) found.push_back(entry.address);
        std::sort(found.begin(), found.end());
        return found;
    };
    // A one-day search from kNow finds the packages dated within that day, kNow − 23 h included
    // and kNow − 24 h excluded; "empty", with no objects, is not found.
    EXPECT_EQ(addresses({share::kSearchOneDay, kNow, 1, ""}),
              (std::vector<std::string>{"abc:/d?e=1", "http://Site.ABC/page", "http://old/"}));
    EXPECT_EQ(addresses({share::kSearchText, 0, 0, "abc/"}), (std::vector<std::string>{"http://Site.ABC/page"}));
    // An unknown search kind finds nothing.
    EXPECT_TRUE(addresses({9, kNow, 1, ""}).empty());
    for (memo::Time far : {std::numeric_limits<memo::Time>::min(), std::numeric_limits<memo::Time>::max()})
        EXPECT_TRUE(addresses({share::kSearchDays, far, 0xffffffffu, ""}).empty()) << far;

    store.remove("http://old/", std::nullopt);
    // A deleted page keeps a summary with no objects, dated at the time of the delete.
    EXPECT_EQ(store.summary("http://old/")->object_count, 0u);
    EXPECT_EQ(store.summary("http://old/")->time, kNow);
    EXPECT_EQ(addresses({share::kSearchText, 0, 0, "old/"}), (std::vector<std::string>{})) << "deleted pages leave the search";

    // Expiry runs when a package is loaded from its file.
    std::size_t before = store.cached_count();
    // A second store over the same directory starts with nothing cached and loads packages from
    // their files.
    FilePackageStore fresh(settings, lock);
    ASSERT_TRUE(fresh.summary("http://older/"));
    clock.current += 3 * 60;
    ASSERT_TRUE(fresh.summary("http://Site.ABC/page"));
    // Loading "Site.ABC" three minutes after "older" drops "older", which was last used three
    // minutes before, leaving one package cached.
    EXPECT_EQ(fresh.cached_count(), 1u) << "the package unused for 3 minutes was written back and dropped";
    EXPECT_GT(before, 0u);

    memo::MemoPackage& nameless = package_with("", 1);
    {
        tarn::AtomicFileStream file(store.package_path("http://nameless/"));
        nameless.write(file);
        ASSERT_TRUE(file.commit());
    }
    EXPECT_FALSE(store.summary("http://nameless/")) << "an empty stored address counts as absent";
}

namespace {

// A server core over a file system the test breaks.
struct FaultyServer {
    TempDir dir;
    testing_support::FaultyFileSystem fs;
    ServerCore core{dir.path(), fs};
    // The core keeps its package files in this directory, which is listed later to check for
    // temporary files.
    FaultyServer() { std::filesystem::create_directories(dir.file("Memo")); }

    // Hands the core a copy of the request rebuilt from its tag and payload bytes, leaving
    // `request` untouched; answers 0 when the core gives no reply.
    std::uint32_t reply_tag(const tarn::Chunk& request) {
        tarn::Chunk copy(request.tag());
        copy.payload().write(request.payload().bytes().data(), request.payload().bytes().size());
        auto reply = core.handle(copy);
        return reply ? reply->tag() : 0;
    }
    std::uint32_t commit(const std::string& address, int objects) {
        return reply_tag(share::package_commit_request(package_with(address, objects)));
    }
};

}  // namespace

TEST(PackageStoreFaults, AFailedWriteIsAnErrorAndThePackageStaysUntilWritten) {
    Clock clock;
    FaultyServer server;
    ASSERT_EQ(server.commit("http://a/", 1), share::tag::ACKM);
    std::string path = server.core.file_packages()->package_path("http://a/");
    std::string first = read_file_bytes(path);

    // The same checks run once with the disk full and once with renames failing.
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "disk full" : "renames fail");
        server.fs.disk_full = full;
        server.fs.renames_fail = !full;
        EXPECT_EQ(server.commit("http://a/", 2), share::tag::ERRO);
        EXPECT_EQ(server.reply_tag(share::package_delete_request("http://a/")), share::tag::ERRO);
        EXPECT_EQ(read_file_bytes(path), first) << "the old file stays whole";
        // Long unused, and another page loaded: the unwritten package must not leave.
        clock.current += 60 * 60;
        server.core.packages().summary("http://other/");
        auto kept = server.core.packages().copy_of("http://a/");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->object_count(), 0u) << "the newest version answers, the emptied one";
        // Saving the whole cache fails while the file system is broken.
        EXPECT_FALSE(server.core.save_all_cache());
    }
    std::vector<std::string> names;
    server.fs.list(server.dir.file("Memo"), names);
    // After both failures only the package's own file is in the directory.
    EXPECT_EQ(names, std::vector<std::string>{std::filesystem::path(path).filename()}) << "no temporary file left";

    // disk_full was already reset on the last pass, so the file system now works and the kept
    // package can be written.
    server.fs.renames_fail = false;
    EXPECT_TRUE(server.core.save_all_cache());
    memo::MemoPackage back;
    tarn::MemoryStream in(read_file_bytes(path));
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(back.object_count(), 0u);
    // The second delete came one hour before the end: deletes at t and t + 1 h, with the clock now
    // at t + 2 h, so the file is dated t + 1 h.
    EXPECT_EQ(back.time, clock.current - 60 * 60) << "dated by the last delete";
}

TEST(PackageStoreFaults, ASlowFileReadStallsNobodyElse) {
    FaultyServer server;
    ASSERT_EQ(server.commit("http://cached/", 1), share::tag::ACKM);
    std::string slow = server.core.file_packages()->package_path("http://slow/");
    testing_support::write_file_bytes(slow, "");
    std::promise<void> reading, release;
    std::shared_future<void> released = release.get_future().share();
    server.fs.on_read([&](const std::string& path) {
        if (path != slow) return;
        reading.set_value();
        released.wait();
    });
    // A search reads every file; a query of an uncached page reads its file.
    std::future<void> search = std::async(std::launch::async, [&] {
        server.reply_tag(share::search_request({share::kSearchText, 0, 0, "x"}));
    });
    // Waits until the search is inside the held read, so the next requests are made while it is
    // blocked.
    reading.get_future().wait();
    EXPECT_EQ(server.commit("http://cached/", 2), share::tag::ACKM) << "answered while the search waits";
    EXPECT_EQ(server.reply_tag(share::address_query_request({"http://cached/", 0, true})), share::tag::RURL);
    // Releasing the read lets the search finish, and get() waits for it and rethrows anything it
    // threw.
    release.set_value();
    search.get();
}
