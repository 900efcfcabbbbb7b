// Notices across servers on one database: a subscriber hears of what any server stored or
// queued, the committer is left out whichever server it subscribed on, and after the
// database was away every subscriber is told to look again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "NoticeClient.h"
#include "PgTestCluster.h"
#include "VantordProcess.h"
#include "memo/MemoPackage.h"
#include "memo/StampObject.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgNotice.h"
#include "share/protocol/Requests.h"
#include "support/TempDir.h"

using testing_support::exchange;
using testing_support::NoticeClient;
using testing_support::TempDir;
using testing_support::test_cluster;
using testing_support::VantordLaunch;
using testing_support::VantordProcess;
using Clock = std::chrono::steady_clock;

namespace {

// A server on the database with heartbeats every second: "nothing came" is proved by a
// heartbeat arriving first, not by a sleep.
struct NoticeServer {
    NoticeServer(const std::string& uri, const VantordLaunch& launch = {})
        : settings(write_settings(dir)), process(VANTORD_BINARY, dir.path(), {"--store", uri}, launch) {}
    static bool write_settings(const TempDir& dir) {
        testing_support::write_file_bytes(dir.file("vantord.xml"),
                                          "<vantord>\r\n\t<heartbeat value=\"1\"/>\r\n</vantord>\r\n");
        return true;
    }
    int port() const { return process.port(); }

    TempDir dir;
    bool settings;
    VantordProcess process;
};

std::string commit_bytes(const std::string& address) {
    memo::MemoPackage package;
    package.address = address;
    package.add_object(std::make_unique<memo::StampObject>());
    return tarn::chunk_bytes(share::package_commit_request(package));
}

// The next chunk that is not a heartbeat, within 10 s (tag NONE when none came).
tarn::Chunk next_change(NoticeClient& client) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        tarn::Chunk chunk = client.next();
        if (chunk.tag() != share::tag::BEAT || Clock::now() > end) return chunk;
    }
}

// Waits for RSYN among heartbeats; false when `limit` passed first or anything else came.
bool resync_within(NoticeClient& client, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        tarn::Chunk chunk = client.next();
        if (chunk.tag() == share::tag::RSYN) return true;
        if (chunk.tag() != share::tag::BEAT) {
            ADD_FAILURE() << "got " << tarn::tag_text(chunk.tag()) << " while waiting for RSYN";
            return false;
        }
    }
    return false;
}

}  // namespace

TEST(VantordPgNoticesTest, PayloadsReadBackAsWrittenAndOthersAreRefused) {
    using server::PgNotice;
    using Kind = PgNotice::Parsed::Kind;
    const std::string long_text(PgNotice::kMaxCarried + 1, 'x');
    const struct {
        std::string payload;
        Kind kind;
        std::optional<std::uint32_t> committer;
        memo::Time time;
        std::string name;
        std::int64_t row;
    } cases[] = {
        {PgNotice::package_changed("http://a/\x82\xa0 ", 1700000000, 5, 7u), Kind::Package, 7u, 1700000000,
         "http://a/\x82\xa0 ", 0},
        {PgNotice::package_changed(long_text, -5, 42, std::nullopt), Kind::PackageRow, std::nullopt, -5, "",
         42},
        {PgNotice::message_queued("bob", 3), Kind::Message, std::nullopt, 0, "bob", 0},
        {PgNotice::message_queued("", 3), Kind::Message, std::nullopt, 0, "", 0},
        {PgNotice::message_queued(long_text, 9), Kind::MessageRow, std::nullopt, 0, "", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.substr(0, 40));
        EXPECT_LT(c.payload.size(), 8000u) << "what a notification holds";
        auto parsed = PgNotice::parse(c.payload);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind, c.kind);
        EXPECT_EQ(parsed->committer, c.committer);
        EXPECT_EQ(parsed->time, c.time);
        EXPECT_EQ(parsed->name, c.name);
        EXPECT_EQ(parsed->row, c.row);
    }

    for (const char* bad :
         {"", "P", "P 1 2", "P 1 2 6", "P 1 2 zz", "P -1 2 61", "P 4294967296 2 61", "P 1 x 61",
          "P 1 2 61 62", "Q 1 2 x", "M", "M 6", "N", "N 1 2", "X 61", "p 1 2 61", "M 61 "})
        EXPECT_FALSE(PgNotice::parse(bad)) << "'" << bad << "'";
    EXPECT_FALSE(PgNotice::parse("M " + std::string(2 * PgNotice::kMaxCarried + 2, 'a')))
        << "longer than a payload carries";
}

TEST(VantordPgNoticesTest, ASubscriberHearsOfWhatAnyServerStoredOrQueued) {
    const std::string uri = test_cluster().create_database();
    NoticeServer first(uri), second(uri);
    ASSERT_TRUE(first.process.running() && second.process.running()) << first.process.first_line();

    const std::string page = "http://shared.test/";
    // Too long to travel in a notice: the feed reads it back by the row's id.
    const std::string long_page = "http://long.test/" + std::string(server::PgNotice::kMaxCarried, 'x');
    const std::string long_name(server::PgNotice::kMaxCarried + 1, 'n');
    NoticeClient watcher(second.port());
    ASSERT_EQ(watcher.subscribe("bob", {page, long_page}).status, share::SubscriptionStatus::Subscribed);
    NoticeClient committer(second.port());
    share::SubscriptionReply committer_id = committer.subscribe(long_name, {page});
    NoticeClient local(first.port());
    local.subscribe("", {page});

    // Any role of the database may notify on the channel: what is no notice is dropped.
    auto db = testing_support::PostgresCluster::connect_uri(uri);
    db->exec(std::string("NOTIFY ") + server::PgNotice::kChannel + ", 'P 1 2 zz'");
    db->exec(std::string("NOTIFY ") + server::PgNotice::kChannel + ", 'hello'");

    const struct {
        const char* what;
        std::string request;
        std::optional<std::uint32_t> clid;
        std::uint32_t watcher, committer, local;  // the notice each gets; BEAT: none
        std::string address;                      // of the watcher's PCHG
    } cases[] = {
        {"a commit named by a subscriber of the other server", commit_bytes(page), committer_id.subscriber_id,
         share::tag::PCHG, share::tag::BEAT, share::tag::PCHG, page},
        {"a commit of a long address", commit_bytes(long_page), std::nullopt, share::tag::PCHG,
         share::tag::BEAT, share::tag::BEAT, long_page},
        {"a delete", tarn::chunk_bytes(share::package_delete_request(page)), std::nullopt, share::tag::PCHG,
         share::tag::PCHG, share::tag::PCHG, page},
        {"a message for bob", tarn::chunk_bytes(share::message_send_request({"ann", "bob", "hi"})),
         std::nullopt, share::tag::MWAT, share::tag::BEAT, share::tag::BEAT, ""},
        {"a message for a long name",
         tarn::chunk_bytes(share::message_send_request({"ann", long_name, "hi"})), std::nullopt,
         share::tag::BEAT, share::tag::MWAT, share::tag::BEAT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(exchange(first.port(), c.request, c.clid), share::tag::ACKM);
        // Whoever gets a notice gets it in one round of the notifier: first those, then the
        // ones that must hear nothing, whose heartbeat then comes before any stray notice.
        std::vector<std::pair<NoticeClient*, std::uint32_t>> order = {
            {&watcher, c.watcher}, {&committer, c.committer}, {&local, c.local}};
        std::stable_partition(order.begin(), order.end(),
                              [](const auto& o) { return o.second != share::tag::BEAT; });
        for (auto& [client, expected] : order) {
            tarn::Chunk got = expected == share::tag::BEAT ? client->next() : next_change(*client);
            ASSERT_EQ(got.tag(), expected) << tarn::tag_text(got.tag());
            if (client == &watcher && expected == share::tag::PCHG) {
                EXPECT_EQ(share::read_package_change(got).address, c.address);
            }
        }
    }
    for (NoticeClient* client : {&watcher, &committer, &local})
        EXPECT_EQ(client->next().tag(), share::tag::BEAT) << "no notice twice";
}

TEST(VantordPgNoticesTest, SubscribersLookAgainOnceTheDatabaseIsBack) {
    TempDir logs;
    VantordLaunch launch;
    launch.stderr_path = logs.file("second.err");
    const std::string uri = test_cluster().create_database();
    NoticeServer first(uri), second(uri, launch);
    ASSERT_TRUE(first.process.running() && second.process.running()) << first.process.first_line();
    NoticeClient watcher(second.port());
    ASSERT_EQ(watcher.subscribe("", {"http://after.test/"}).status, share::SubscriptionStatus::Subscribed);

    ASSERT_TRUE(test_cluster().stop());
    EXPECT_EQ(watcher.next().tag(), share::tag::BEAT) << "nothing to look at while the database is away";
    ASSERT_TRUE(test_cluster().start());
    EXPECT_TRUE(resync_within(watcher, std::chrono::seconds(30)));

    // The other server answers ERRO until its pool tries the database again; the watcher's
    // heartbeats pace the attempts.
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (exchange(first.port(), commit_bytes("http://after.test/")) != share::tag::ACKM) {
        ASSERT_LT(Clock::now(), end) << "the first server never stored again";
        ASSERT_EQ(watcher.next().tag(), share::tag::BEAT);
    }
    tarn::Chunk change = next_change(watcher);
    ASSERT_EQ(change.tag(), share::tag::PCHG) << "the feed listens again";
    EXPECT_EQ(share::read_package_change(change).address, "http://after.test/");

    second.process.stop();
    const std::string errors = testing_support::read_file_bytes(logs.file("second.err"));
    EXPECT_NE(errors.find("notices from the database"), std::string::npos) << errors;
    EXPECT_NE(errors.find("resumed"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(test_cluster().password()), std::string::npos)
        << "the password stays out of the log";
}
