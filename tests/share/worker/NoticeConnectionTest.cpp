// The notice connection against scripted servers: one that does not know notices (it reads
// SUBS and drops it, as every server did before), one that answers and then falls silent,
// and the switch and the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "FakeShareServer.h"
#include "WorkerTestSupport.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "share/worker/NoticeConnection.h"

using share::LiveState;
using share::NoticeConnection;
using testing_support::CountingNoticePoster;
using testing_support::eventually;
using testing_support::FakeShareServer;

namespace {

using Clock = std::chrono::steady_clock;

// Short waits, so that a test sees several tries in a second or two.
NoticeConnection::Timing quick() {
    // Each wait is cut to a fraction of a second: 300 ms for the SUBA, 400 ms before asking a
    // server without notices again, and reconnect backoff from 50 ms up to 200 ms.
    NoticeConnection::Timing timing;
    timing.subscribe_wait = std::chrono::milliseconds(300);
    timing.fallback_retry = std::chrono::milliseconds(400);
    timing.first_backoff = std::chrono::milliseconds(50);
    timing.longest_backoff = std::chrono::milliseconds(200);
    return timing;
}

share::ShareSettings settings_for(int port) { return {"127.0.0.1", port, 20, "bob"}; }

// Counts the recorded requests carrying the tag; the bool comparison adds 0 or 1 for each.
int count_tag(FakeShareServer& server, std::uint32_t tag) {
    int n = 0;
    for (const auto& request : server.requests()) n += request.tag == tag;
    return n;
}

}  // namespace

TEST(NoticeConnection, AServerThatDropsSubsLeavesTheBrowserPollingAndIsAskedAgainLater) {
    // An Answer with no bytes: the server reads each request and sends nothing back.
    FakeShareServer old_server([](tarn::Chunk&) { return FakeShareServer::Answer{}; });
    share::ShareMailbox mailbox;
    mailbox.set_settings(settings_for(old_server.port()));
    CountingNoticePoster poster;
    NoticeConnection notices(poster, mailbox, quick());
    notices.set_addresses({"http://a.test/"});
    auto start = Clock::now();
    ASSERT_TRUE(notices.start());

    ASSERT_TRUE(eventually([&] { return mailbox.live_state() == LiveState::Polling; }));
    // The 300 ms lower bound is subscribe_wait from quick(), so Polling must come only after that
    // wait ran out.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300)) << "it waited for the SUBA";
    ASSERT_TRUE(eventually([&] { return count_tag(old_server, share::tag::SUBS) >= 2; }))
        << "tried again after the fallback wait";
    // No session counted, no subscriber id, nothing posted and an empty mailbox: a refused
    // subscription changes nothing but the live state.
    EXPECT_EQ(notices.sessions(), 0u);
    EXPECT_EQ(mailbox.subscriber_id(), std::nullopt) << "no CLID for a server without notices";
    EXPECT_EQ(poster.posts, 0);
    EXPECT_TRUE(mailbox.take_notices().empty());
    EXPECT_EQ(count_tag(old_server, share::tag::SUBS), static_cast<int>(old_server.requests().size()))
        << "nothing but SUBS was sent";
    EXPECT_TRUE(notices.stop());
}

// A server that answers SUBS and then says nothing, not even a heartbeat: after two
// heartbeat periods the connection counts as lost, and the next one asks about every page.
TEST(NoticeConnection, TwoMissedHeartbeatsCountAsALostConnection) {
    // Atomic because the server's handler and the test's polling read and write it from different
    // threads.
    std::atomic<std::uint32_t> subscriptions{0};
    FakeShareServer silent([&](tarn::Chunk& request) {
        FakeShareServer::Answer answer;
        if (request.tag() == share::tag::SUBS) {
            ++subscriptions;
            // Subscribed with subscriber id 41. The 1 after it is the heartbeat period in seconds,
            // which the 1900 ms check below relies on.
            answer.bytes = tarn::chunk_bytes(
                share::subscription_reply({share::SubscriptionStatus::Subscribed, 41, 1, 8, 5}));
        }
        return answer;
    });
    share::ShareMailbox mailbox;
    mailbox.set_settings(settings_for(silent.port()));
    CountingNoticePoster poster;
    NoticeConnection notices(poster, mailbox, quick());
    ASSERT_TRUE(notices.start());
    ASSERT_TRUE(eventually([&] { return mailbox.live_state() == LiveState::Live; }));
    EXPECT_EQ(mailbox.subscriber_id(), 41u);
    auto live_since = Clock::now();
    ASSERT_TRUE(eventually([&] { return subscriptions >= 2; }));
    // Two missed one-second heartbeats pass before the connection is dropped; 1900 rather than
    // 2000 leaves a margin for timer granularity.
    EXPECT_GE(Clock::now() - live_since, std::chrono::milliseconds(1900)) << "two heartbeats of one second";
    // sessions() can lag the SUBS count, so it is awaited on its own.
    ASSERT_TRUE(eventually([&] { return notices.sessions() >= 2; }));
    ASSERT_TRUE(eventually([&] { return poster.posts > 0; }));
    EXPECT_TRUE(mailbox.take_notices().ask_all) << "a reconnection asks about every open page";
    EXPECT_TRUE(notices.stop());
}

TEST(NoticeConnection, ReportsChangesMessagesAndResyncsAndAnswersTooManyWithFewerAddresses) {
    FakeShareServer server([](tarn::Chunk& request) {
        FakeShareServer::Answer answer;
        if (request.tag() != share::tag::SUBS) return answer;
        share::Subscription asked = share::read_subscription(request);
        // More than two addresses gets TooManyAddresses, with 2 as the limit in the same position
        // as in the Subscribed reply below.
        if (asked.addresses.size() > 2) {
            answer.bytes = tarn::chunk_bytes(
                share::subscription_reply({share::SubscriptionStatus::TooManyAddresses, 0, 30, 2, 5}));
            return answer;
        }
        // The SUBA and five notices go out as one byte string. The connection must read notices
        // that follow the SUBA in the same data, and must skip the heartbeat between the two
        // changes of a.test.
        answer.bytes = tarn::chunk_bytes(
                           share::subscription_reply({share::SubscriptionStatus::Subscribed, 9, 30, 2, 5})) +
                       tarn::chunk_bytes(share::package_change_notice({"http://a.test/", 7})) +
                       tarn::chunk_bytes(share::heartbeat_notice()) +
                       tarn::chunk_bytes(share::package_change_notice({"http://a.test/", 8})) +
                       tarn::chunk_bytes(share::message_waiting_notice()) +
                       tarn::chunk_bytes(share::resync_notice());
        return answer;
    });
    share::ShareMailbox mailbox;
    mailbox.set_settings(settings_for(server.port()));
    CountingNoticePoster poster;
    NoticeConnection notices(poster, mailbox, quick());
    // Three addresses, one past the server's limit of two, force a retry with fewer.
    notices.set_addresses({"http://a.test/", "http://b.test/", "http://c.test/"});
    ASSERT_TRUE(notices.start());
    share::Notices heard;
    ASSERT_TRUE(eventually([&] {
        share::Notices more = mailbox.take_notices();
        heard.changed.insert(heard.changed.end(), more.changed.begin(), more.changed.end());
        heard.ask_all |= more.ask_all;
        heard.message_waiting |= more.message_waiting;
        // The last change heard must have time 8. If 7 and 8 arrive in one take, the mailbox
        // merges them into one entry with 8; if in two takes, 7 comes first and 8 last.
        return heard.ask_all && heard.message_waiting && !heard.changed.empty() &&
               heard.changed.back().time == 8;
    })) << "notices that came with the SUBA are read at once";
    EXPECT_EQ(mailbox.subscriber_id(), 9u);
    std::vector<share::Subscription> sent;
    // Each recorded request is a single chunk, and reading it back recovers the Subscription that
    // was sent.
    for (auto& request : server.requests()) {
        tarn::MemoryStream in(request.bytes);
        tarn::Chunk chunk;
        ASSERT_TRUE(tarn::read_chunk(in, chunk));
        sent.push_back(share::read_subscription(chunk));
    }
    // Two SUBS: the refused one with three addresses, then the retry.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].user, "bob");
    // The retry keeps the first two addresses in order and drops c.test.
    EXPECT_EQ(sent[1].addresses, (std::vector<std::string>{"http://a.test/", "http://b.test/"}))
        << "the first max addresses";
    EXPECT_TRUE(notices.stop());
}

TEST(NoticeConnection, IsOffWithoutAServerOrWhenTurnedOffAndStopsAtOnceWhileWaiting) {
    share::ShareMailbox mailbox;
    CountingNoticePoster poster;
    // No settings have been given to this mailbox, so there is no server and the state settles at
    // Off. Default Timing keeps the full SUBA wait that the stop must cut short.
    NoticeConnection notices(poster, mailbox, NoticeConnection::Timing{});
    ASSERT_TRUE(notices.start());
    ASSERT_TRUE(eventually([&] { return mailbox.live_state() == LiveState::Off; }));

    // A server that never answers: the stop cuts the two-second wait for the SUBA.
    FakeShareServer old_server([](tarn::Chunk&) { return FakeShareServer::Answer{}; });
    share::ShareSettings settings = settings_for(old_server.port());
    // live_sharing false keeps the connection Off even with a server reachable. settings_changed
    // makes the running connection read the mailbox settings again.
    settings.live_sharing = false;
    mailbox.set_settings(settings);
    notices.settings_changed();
    EXPECT_TRUE(eventually([&] { return mailbox.live_state() == LiveState::Off; }));
    settings.live_sharing = true;
    mailbox.set_settings(settings);
    notices.settings_changed();
    // Exactly one SUBS: the connection is now inside its wait for the SUBA.
    ASSERT_TRUE(eventually([&] { return count_tag(old_server, share::tag::SUBS) == 1; }));
    auto stop_at = Clock::now();
    EXPECT_TRUE(notices.stop());
    // Well under the default wait, so stop() must break into the wait rather than let it run out,
    // and the state must return to Off.
    EXPECT_LT(Clock::now() - stop_at, std::chrono::milliseconds(1000));
    EXPECT_EQ(mailbox.live_state(), LiveState::Off);
}
