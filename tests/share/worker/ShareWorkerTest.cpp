/*
 * Drives ShareWorker against FakeShareServer, which answers each request chunk with scripted bytes
 * or nothing. Each test checks which request tags the server saw, what lands in the mailbox and
 * how many announcements CountingPoster counted. The tests cover queries, commits with their
 * fetches around them and their retries, deletes, and message polls triggered by check_time or
 * poll_messages_soon. They also cover the status shown while a request is at work and how stop
 * treats requests that are running or still queued.
 */
#include <gtest/gtest.h>

#include <map>

#include "FakeShareServer.h"
#include "WorkerTestSupport.h"
#include "foundation/net/LoopbackPeer.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/StampObject.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "share/worker/ShareWorker.h"

using testing_support::CountingPoster;
using testing_support::eventually;
using testing_support::FakeShareServer;
using testing_support::settle;
using Answer = FakeShareServer::Answer;
using share::ShareStatus;
using share::ShareWorker;

namespace {

const std::string kAddress = "http://example.test/\x83\x81\x83\x82";
constexpr std::int32_t kNeverPoll = 100000;

// Answers each request tag with fixed bytes; tags without an entry get no reply.
FakeShareServer::Handler replies(std::map<std::uint32_t, std::string> by_tag) {
    // The map is captured by value because the handler is called by the server after replies() has
    // returned.
    return [by_tag](tarn::Chunk& request) {
        auto found = by_tag.find(request.tag());
        return Answer{found == by_tag.end() ? std::string() : found->second};
    };
}

// The last field is the user polled for, as message_poll_request("bob") below confirms.
share::ShareSettings settings_for(int port, std::int32_t check_time = kNeverPoll) {
    return {"127.0.0.1", port, check_time, "bob"};
}

std::unique_ptr<memo::MemoPackage> package_with(const std::string& address, int objects) {
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = address;
    package->time = 1'700'000'000;
    for (int i = 0; i < objects; ++i) {
        auto object = std::make_unique<memo::StampObject>();
        object->set_time(1'700'000'000);
        package->add_object(std::move(object));
    }
    return package;
}

std::vector<std::unique_ptr<memo::MemoPackage>> list_of(std::unique_ptr<memo::MemoPackage> package) {
    std::vector<std::unique_ptr<memo::MemoPackage>> list;
    list.push_back(std::move(package));
    return list;
}

// Serializes a package so two packages can be compared byte for byte.
std::string bytes_of_package(const memo::MemoPackage& package) {
    tarn::MemoryStream out;
    package.write(out);
    return std::string(out.bytes());
}

// Tags come back in the order the server received the requests.
std::vector<std::uint32_t> tags_of(FakeShareServer& server) {
    std::vector<std::uint32_t> tags;
    for (const auto& request : server.requests()) tags.push_back(request.tag);
    return tags;
}

}  // namespace

TEST(ShareWorker, QueryFetchesAndDeliversOnlyANewerPackage) {
    memo::MemoPackage server_copy;
    server_copy.address = kAddress;
    server_copy.add_object(std::make_unique<memo::StampObject>());
    memo::MemoPackage other_page;
    other_page.address = "http://private/diary";
    other_page.add_object(std::make_unique<memo::StampObject>());
    // A query goes on to GMEM only when the QURL reply reports a package. A fetched package is
    // delivered only if the fetch succeeds and names the queried address.
    struct Case {
        const char* name;
        bool found;
        std::string fetch_reply;
        std::vector<std::uint32_t> tags;
        bool delivered;
    } cases[] = {
        {"newer",
         true,
         tarn::chunk_bytes(share::package_reply(server_copy)),
         {share::tag::QURL, share::tag::GMEM},
         true},
        {"not newer", false, "", {share::tag::QURL}, false},
        {"gone on fetch", true, tarn::chunk_bytes(share::error_reply()), {share::tag::QURL, share::tag::GMEM}, false},
        {"another page's package",
         true,
         tarn::chunk_bytes(share::package_reply(other_page)),
         {share::tag::QURL, share::tag::GMEM},
         false},
    };
    for (const Case& c : cases) {
        FakeShareServer server(replies(
            {{share::tag::QURL, tarn::chunk_bytes(share::query_reply(c.found))}, {share::tag::GMEM, c.fetch_reply}}));
        // Even after the two refusals, a delivered package is counted exactly once.
        CountingPoster poster(2);  // a busy main loop refuses twice
        ShareWorker worker(poster, settings_for(server.port()));
        ASSERT_TRUE(worker.start());
        worker.enqueue_query({kAddress, 1234, true});
        settle(worker);
        EXPECT_EQ(tags_of(server), c.tags) << c.name;
        // The first request must match the query built from the same address, reference time and
        // flag.
        EXPECT_EQ(server.requests()[0].bytes, tarn::chunk_bytes(share::address_query_request({kAddress, 1234, true})));
        auto received = worker.mailbox().take_packages();
        ASSERT_EQ(received.size(), c.delivered ? 1u : 0u) << c.name;
        EXPECT_EQ(poster.packages.load(), c.delivered ? 1 : 0) << c.name;
        if (c.delivered) {
            EXPECT_EQ(received[0]->address, kAddress);
            EXPECT_EQ(received[0]->object_count(), 1u);
        }
        EXPECT_TRUE(worker.stop());
    }
}

TEST(ShareWorker, ACommitComesBackOnlyWhenStoredAndAFailedOneWaitsForARetry) {
    auto server_copy = package_with(kAddress, 1);
    using share::tag::CMEM;
    using share::tag::GMEM;
    // A commit first fetches the server's copy with GMEM, sends the merged package with CMEM, then
    // fetches what was stored. Any missing or refused answer stops the sequence and leaves the
    // commit waiting for a retry.
    struct Case {
        const char* name;
        std::string fetch_reply;
        std::string commit_reply;
        std::vector<std::uint32_t> tags;
        bool stored;
    } cases[] = {
        {"merged and stored",
         tarn::chunk_bytes(share::package_reply(*server_copy)),
         tarn::chunk_bytes(share::ack_reply()),
         {GMEM, CMEM, GMEM},
         true},
        {"merged, refused",
         tarn::chunk_bytes(share::package_reply(*server_copy)),
         tarn::chunk_bytes(share::error_reply()),
         {GMEM, CMEM},
         false},
        {"merged, no answer", tarn::chunk_bytes(share::package_reply(*server_copy)), "", {GMEM, CMEM}, false},
        {"first copy on the server",
         tarn::chunk_bytes(share::error_reply()),
         tarn::chunk_bytes(share::ack_reply()),
         {GMEM, CMEM, GMEM},
         true},
        {"no answer to GMEM", "", tarn::chunk_bytes(share::ack_reply()), {GMEM}, false},
        // Replies naming another page are dropped: nothing of it is merged or stored here.
        {"another page",
         tarn::chunk_bytes(share::package_reply(*package_with("http://other.example/", 3))),
         tarn::chunk_bytes(share::ack_reply()),
         {GMEM, CMEM, GMEM},
         true},
    };
    for (const Case& c : cases) {
        FakeShareServer server(replies({{GMEM, c.fetch_reply}, {CMEM, c.commit_reply}}));
        CountingPoster poster;
        ShareWorker worker(poster, settings_for(server.port()));
        ASSERT_TRUE(worker.start());
        auto sent = package_with(kAddress, 1);
        // Revision 5 is checked to come back on the stored copy.
        sent->revision = 5;
        worker.enqueue_commit(list_of(std::move(sent)));
        settle(worker);
        EXPECT_EQ(tags_of(server), c.tags) << c.name;
        EXPECT_TRUE(worker.mailbox().take_packages().empty()) << c.name << ": a commit is no received page";
        auto commits = worker.mailbox().take_commits();
        ASSERT_EQ(commits.size(), c.stored ? 1u : 0u) << c.name;
        EXPECT_EQ(worker.waiting_retries(), c.stored ? 0u : 1u) << c.name;
        if (c.stored) {
            const memo::MemoPackage& back = *commits[0].stored;
            EXPECT_EQ(back.address, kAddress) << c.name;
            EXPECT_EQ(back.revision, 5u) << c.name;
            EXPECT_EQ(commits[0].sent.size(), 1u) << c.name << ": our one stamp was sent";
            tarn::Chunk stored_chunk;
            // The second request is the CMEM, so its bytes are exactly the package the server
            // received.
            tarn::MemoryStream in(server.requests()[1].bytes);
            ASSERT_TRUE(tarn::read_chunk(in, stored_chunk));
            memo::MemoPackage stored;
            ASSERT_TRUE(share::read_package(stored_chunk, stored));
            // The fake answers the final GMEM with its scripted first copy, so a server-timed
            // result carries that copy's time.
            if (back.time_from_server) {
                // The fake server answers the last fetch with its first copy.
                EXPECT_EQ(back.time, server_copy->time) << c.name;
            } else {
                EXPECT_GT(back.last_receive, stored.last_receive) << c.name << ": received now";
                // The result differs from the sent bytes only in last_receive, which is set on
                // arrival. Copying it over lets everything else be compared byte for byte.
                stored.last_receive = back.last_receive;
                EXPECT_EQ(bytes_of_package(stored), bytes_of_package(back)) << c.name << ": what was stored comes back";
            }
        }
        EXPECT_TRUE(worker.stop());
    }
}

TEST(ShareWorker, AFailedCommitIsSentAgainUntilStoredUnlessANewerCopyCameFirst) {
    using share::tag::CMEM;
    using share::tag::GMEM;
    std::atomic<bool> down{true};
    // While down, nothing is answered. Once up, GMEM gets an error (no copy yet) and CMEM gets an
    // acknowledgement.
    FakeShareServer server([&](tarn::Chunk& request) {
        if (down) return Answer{};
        return Answer{tarn::chunk_bytes(request.tag() == GMEM ? share::error_reply() : share::ack_reply())};
    });
    CountingPoster poster;
    ShareWorker worker(poster, settings_for(server.port()));
    ASSERT_TRUE(worker.start());
    auto first = package_with(kAddress, 1);
    first->revision = 1;
    worker.enqueue_commit(list_of(std::move(first)));
    ASSERT_TRUE(eventually([&] { return worker.waiting_retries() == 1; }));
    // A newer copy of the page replaces the one waiting for its retry.
    auto newer = package_with(kAddress, 2);
    newer->revision = 2;
    worker.enqueue_commit(list_of(std::move(newer)));
    settle(worker);
    // The newer copy took the waiting one's place, so still only one commit waits.
    EXPECT_EQ(worker.waiting_retries(), 1u);
    down = false;
    ASSERT_TRUE(eventually([&] { return worker.waiting_retries() == 0; }, std::chrono::seconds(30)));
    // The stored copy reaches the mailbox through a post, so the test waits for it before taking
    // commits.
    ASSERT_TRUE(eventually([&] { return poster.packages > 0; }));
    auto commits = worker.mailbox().take_commits();
    ASSERT_EQ(commits.size(), 1u);
    // The stored result is the newer copy: revision 2 with two objects.
    EXPECT_EQ(commits[0].stored->revision, 2u);
    EXPECT_EQ(commits[0].stored->object_count(), 2u);
    EXPECT_TRUE(worker.stop());
}

TEST(ShareWorker, RunsRequestsInOrderAndPollsByCheckTime) {
    std::vector<share::InstantMessage> fifteen;
    // Newest first, the order a poll reply lists messages.
    for (int n = 15; n >= 1; --n) fifteen.push_back({"alice", "bob", "m" + std::to_string(n)});
    FakeShareServer server(replies({{share::tag::QURL, tarn::chunk_bytes(share::query_reply(false))},
                                    {share::tag::DMEM, tarn::chunk_bytes(share::ack_reply())},
                                    {share::tag::QMSG, tarn::chunk_bytes(share::message_list_reply(fifteen))}}));
    CountingPoster poster(3);
    ShareWorker worker(poster, settings_for(server.port()));
    ASSERT_TRUE(worker.start());
    // The delete is queued first, so DMEM must reach the server before QURL.
    worker.enqueue_delete(kAddress);
    worker.enqueue_query({kAddress, 1, false});
    settle(worker);
    // The second settle gives a full round in which a poll could have happened, had the check time
    // allowed it.
    settle(worker);
    EXPECT_EQ(tags_of(server), (std::vector<std::uint32_t>{share::tag::DMEM, share::tag::QURL}))
        << "no poll before the check time has passed";
    EXPECT_EQ(server.requests()[0].bytes, tarn::chunk_bytes(share::package_delete_request(kAddress)));

    // After switching check time to 0, the next round polls messages.
    worker.mailbox().set_settings(settings_for(server.port(), 0));  // read again each round
    ASSERT_TRUE(eventually([&] { return poster.messages.load() == 1; }));
    auto requests = server.requests();
    // The last request is bob's poll, built exactly as message_poll_request makes it.
    EXPECT_EQ(requests.back().bytes, tarn::chunk_bytes(share::message_poll_request("bob")));
    auto messages = worker.mailbox().messages();
    ASSERT_EQ(messages.size(), 10u);
    EXPECT_EQ(messages.front().text, "m15");
    EXPECT_EQ(messages.back().text, "m6");
    EXPECT_TRUE(worker.stop());
}

TEST(ShareWorker, APollWithoutMessagesDeliversNothing) {
    // Both ways a server can report no messages: an explicit no-messages reply and an empty list.
    for (std::string reply :
         {tarn::chunk_bytes(share::no_messages_reply()), tarn::chunk_bytes(share::message_list_reply({}))}) {
        FakeShareServer server(replies({{share::tag::QMSG, reply}}));
        CountingPoster poster;
        ShareWorker worker(poster, settings_for(server.port(), 0));
        ASSERT_TRUE(worker.start());
        // Waiting for two requests ensures at least one poll reply was fully handled before
        // checking.
        ASSERT_TRUE(eventually([&] { return server.requests().size() >= 2; }));
        EXPECT_EQ(poster.messages.load(), 0);
        EXPECT_TRUE(worker.mailbox().messages().empty());
        EXPECT_TRUE(worker.stop());
    }
}

// The notice connection heard MWAT: the next round polls although check_time is far off.
TEST(ShareWorker, AWaitingMessagePollsAtOnce) {
    FakeShareServer server(
        replies({{share::tag::QMSG, tarn::chunk_bytes(share::message_list_reply({{"ann", "bob", "hi"}}))}}));
    CountingPoster poster;
    ShareWorker worker(poster, settings_for(server.port()));
    ASSERT_TRUE(worker.start());
    testing_support::settle(worker);
    EXPECT_TRUE(server.requests().empty()) << "no poll before its time";
    // Forces the next round to poll despite the long check time.
    worker.poll_messages_soon();
    ASSERT_TRUE(eventually([&] { return poster.messages.load() == 1; }));
    // Exactly one poll, the forced one, was sent.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(worker.stop());
}

TEST(ShareWorker, StatusShowsTheKindOfRequestAtWork) {
    struct Case {
        const char* name;
        std::function<void(ShareWorker&)> enqueue;
        ShareStatus status;
    } cases[] = {
        {"query",
         [](ShareWorker& w) {
             w.enqueue_query({kAddress, 1, false});
         },
         ShareStatus::Searching},
        {"commit", [](ShareWorker& w) { w.enqueue_commit(list_of(package_with(kAddress, 1))); },
         ShareStatus::Committing},
        {"delete", [](ShareWorker& w) { w.enqueue_delete(kAddress); }, ShareStatus::Deleting},
    };
    for (const Case& c : cases) {
        FakeShareServer server(replies({}));  // never answers: the request stays at work
        CountingPoster poster;
        ShareWorker worker(poster, settings_for(server.port()));
        // The request is queued before start, so status stays Standby until the worker runs.
        c.enqueue(worker);
        EXPECT_EQ(worker.status(), ShareStatus::Standby) << c.name;
        ASSERT_TRUE(worker.start());
        // Once the server has the request, the worker is blocked on the reply and status shows
        // that request's kind.
        ASSERT_TRUE(eventually([&] { return !server.requests().empty(); })) << c.name;
        EXPECT_EQ(worker.status(), c.status) << c.name;
        EXPECT_TRUE(worker.stop()) << c.name;
        // Stop returns the status to Standby, even though the request never got its reply.
        EXPECT_EQ(worker.status(), ShareStatus::Standby) << c.name;
    }
}

TEST(ShareWorker, StopCutsAPollOrQueryAtOnceButSendsWaitingCommitsAndDeletes) {
    using share::tag::CMEM;
    using share::tag::DMEM;
    using share::tag::GMEM;
    using share::tag::QMSG;
    using share::tag::QURL;
    struct Case {
        const char* name;
        std::int32_t check_time;
        bool answer;                          // false: the server never replies
        std::vector<std::uint32_t> expected;  // what the server saw by the end
    } cases[] = {
        // The poll waits 10 s for its reply: longer than the stop limit.
        {"waiting poll", 0, false, {QMSG}},
        // The delete after the cut query is still sent (and waits its 2 s).
        {"waiting query", kNeverPoll, false, {QURL, DMEM}},
        // The commit fetches the stored copy after its ACKM.
        {"stop while idle", kNeverPoll, true, {GMEM, CMEM, GMEM, DMEM}},
    };
    for (const Case& c : cases) {
        std::map<std::uint32_t, std::string> answers;
        if (c.answer)
            answers = {{GMEM, tarn::chunk_bytes(share::error_reply())},
                       {CMEM, tarn::chunk_bytes(share::ack_reply())},
                       {DMEM, tarn::chunk_bytes(share::ack_reply())}};
        FakeShareServer server(replies(answers));
        CountingPoster poster;
        ShareWorker worker(poster, settings_for(server.port(), c.check_time));
        // The three branches set up a poll at work, a query at work with a delete queued behind
        // it, and an idle worker with three queued requests.
        if (c.check_time == 0) {
            ASSERT_TRUE(worker.start());
            ASSERT_TRUE(eventually([&] { return !server.requests().empty(); })) << c.name;
        } else if (!c.answer) {
            worker.enqueue_query({kAddress, 1, false});
            worker.enqueue_delete(kAddress);
            ASSERT_TRUE(worker.start());
            ASSERT_TRUE(eventually([&] { return !server.requests().empty(); })) << c.name;
            EXPECT_EQ(worker.status(), ShareStatus::Searching) << c.name;
        } else {
            // Expected tags hold no QURL here: the queued query is left out at stop, while the
            // commit and delete still go out.
            ASSERT_TRUE(worker.start());
            worker.enqueue_query({kAddress, 1, false});
            worker.enqueue_commit(list_of(package_with(kAddress, 1)));
            worker.enqueue_delete(kAddress);
        }
        EXPECT_TRUE(worker.stop()) << c.name << ": ended within the stop limit";
        EXPECT_EQ(worker.status(), ShareStatus::Standby) << c.name;
        EXPECT_EQ(tags_of(server), c.expected) << c.name;
        // No case may deliver a package or a message.
        EXPECT_TRUE(worker.mailbox().take_packages().empty()) << c.name;
        EXPECT_TRUE(worker.mailbox().messages().empty()) << c.name;
    }
}

TEST(ShareWorker, StopCutsCommitsThatOutlastTheGrace) {
    FakeShareServer server(replies({}));  // never answers: each package waits 2 s
    CountingPoster poster;
    ShareWorker worker(poster, settings_for(server.port()));
    std::vector<std::unique_ptr<memo::MemoPackage>> packages;
    // Distinct addresses keep the four packages from replacing each other in the queue.
    for (int i = 0; i < 4; ++i) packages.push_back(package_with(kAddress + std::to_string(i), 1));
    worker.enqueue_commit(std::move(packages));
    ASSERT_TRUE(worker.start());
    ASSERT_TRUE(eventually([&] { return !server.requests().empty(); }));
    EXPECT_TRUE(worker.stop()) << "four unanswered commits would outlast the stop limit";
    // Stop returned in time, so at least one of the four commits was never sent.
    EXPECT_LT(server.requests().size(), 4u);
}

TEST(ShareWorker, WithTheServerStoppedEveryRequestFailsAndNothingChanges) {
    testing_support::ClosedPort closed;
    CountingPoster poster;
    // The worker polls every round against a closed port, so every connection fails.
    ShareWorker worker(poster, settings_for(closed.port(), 0));
    ASSERT_TRUE(worker.start());
    worker.enqueue_query({kAddress, 1, false});
    worker.enqueue_query({"http://other/", 1, true});
    worker.enqueue_commit(list_of(package_with(kAddress, 1)));
    worker.enqueue_delete(kAddress);
    settle(worker);
    // The second settle lets a full round, poll included, fail after the queued requests.
    settle(worker);
    EXPECT_EQ(poster.packages.load() + poster.messages.load(), 0);
    EXPECT_TRUE(worker.mailbox().take_packages().empty());
    EXPECT_TRUE(worker.mailbox().messages().empty());
    EXPECT_TRUE(worker.stop());
}
