// The real vantord's notice connections: subscriptions and their answers, the notices a
// commit, a delete and a message send, heartbeats, and connections that stop reading.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "NoticeClient.h"
#include "RawConnection.h"
#include "VantordProcess.h"
#include "foundation/stream/Chunk.h"
#include "memo/MemoPackage.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

using testing_support::exchange;
using testing_support::NoticeClient;
using testing_support::parse_chunk;
using testing_support::RawConnection;
using testing_support::TempDir;
using testing_support::VantordProcess;
using testing_support::write_file_bytes;

namespace {

using Clock = std::chrono::steady_clock;

void write_settings(const TempDir& dir, const std::string& elements) {
    write_file_bytes(
        dir.file("vantord.xml"),
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<vantord>\r\n" + elements + "</vantord>\r\n");
}

// Every test runs with a heartbeat of one second, so that "nothing came" is proved by the
// heartbeat arriving first instead of by a sleep.
std::string settings_with(const std::string& more = "") { return "\t<heartbeat value=\"1\"/>\r\n" + more; }

std::string commit_bytes(const std::string& address) {
    memo::MemoPackage package;
    package.address = address;
    return tarn::chunk_bytes(share::package_commit_request(package));
}

}  // namespace

TEST(VantordNotices, CommitsDeletesAndMessagesReachTheirSubscribersButNotTheCommitter) {
    TempDir dir;
    write_settings(dir, settings_with());
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();

    NoticeClient watcher(server.port());
    share::SubscriptionReply first = watcher.subscribe("bob", {"http://a.test/", "http://b.test/"});
    EXPECT_EQ(first.status, share::SubscriptionStatus::Subscribed);
    EXPECT_NE(first.subscriber_id, 0u);
    EXPECT_EQ(first.heartbeat_seconds, 1u);
    EXPECT_EQ(first.max_addresses, 256u);
    NoticeClient committer(server.port());
    share::SubscriptionReply second = committer.subscribe("ann", {"http://a.test/"});
    EXPECT_NE(second.subscriber_id, first.subscriber_id);
    EXPECT_EQ(second.epoch, first.epoch) << "one server, one epoch";
    NoticeClient elsewhere(server.port());
    elsewhere.subscribe("carl", {"http://other.test/"});

    // A commit named by the committer's CLID: the watcher hears of it, the committer does not.
    auto before = std::chrono::system_clock::now();
    ASSERT_EQ(exchange(server.port(), commit_bytes("http://a.test/"), second.subscriber_id),
              share::tag::ACKM);
    tarn::Chunk notice = watcher.next_notice();
    ASSERT_EQ(notice.tag(), share::tag::PCHG) << tarn::tag_text(notice.tag());
    share::PackageChange change = share::read_package_change(notice);
    EXPECT_EQ(change.address, "http://a.test/");
    EXPECT_GE(change.time, std::chrono::system_clock::to_time_t(before));
    EXPECT_EQ(committer.next().tag(), share::tag::BEAT) << "the committer's own change is not told back";
    EXPECT_EQ(elsewhere.next().tag(), share::tag::BEAT) << "nor is a page not watched";

    // A delete, without CLID, reaches both subscribers of the page.
    ASSERT_EQ(exchange(server.port(), tarn::chunk_bytes(share::package_delete_request("http://a.test/"))),
              share::tag::ACKM);
    EXPECT_EQ(watcher.next_notice().tag(), share::tag::PCHG);
    EXPECT_EQ(committer.next_notice().tag(), share::tag::PCHG);
    // A delete of a page never stored changes nothing.
    ASSERT_EQ(exchange(server.port(), tarn::chunk_bytes(share::package_delete_request("http://b.test/"))),
              share::tag::ACKM);

    // A message for bob: MWAT to bob's subscriber only; then bob polls as before.
    ASSERT_EQ(exchange(server.port(), tarn::chunk_bytes(share::message_send_request({"ann", "bob", "hi"}))),
              share::tag::ACKM);
    EXPECT_EQ(watcher.next_notice().tag(), share::tag::MWAT) << "and no PCHG for the unknown page";
    EXPECT_EQ(committer.next().tag(), share::tag::BEAT);
    EXPECT_EQ(exchange(server.port(), tarn::chunk_bytes(share::message_poll_request("bob"))), share::tag::RMSG);
}

TEST(VantordNotices, HeartbeatsKeepAnIdleConnectionAndRequestConnectionsWorkAsBefore) {
    TempDir dir;
    write_settings(dir, settings_with("\t<request_timeout value=\"1\"/>\r\n"));
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();

    NoticeClient idle(server.port());
    ASSERT_EQ(idle.subscribe("", {}).status, share::SubscriptionStatus::Subscribed);
    // Three heartbeats: well past the request time-out, which no longer applies to it.
    auto start = Clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(idle.next().tag(), share::tag::BEAT) << i;
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2900));

    // A request connection that sends an unknown tag and a CLID gets no answer to either and
    // is still served.
    RawConnection plain(server.port());
    plain.send_bytes(std::string("ZZZZ") + std::string(4, '\0') + tarn::chunk_bytes(share::client_id_request(5)) +
                     tarn::chunk_bytes(share::user_list_request()));
    EXPECT_EQ(parse_chunk(plain.reply()).tag(), share::tag::USRL);
}

TEST(VantordNotices, SubscriptionsBeyondTheLimitsAreRefusedAndTheConnectionStaysUsable) {
    TempDir dir;
    write_settings(dir, settings_with("\t<max_subscribers value=\"1\"/>\r\n\t<max_subscribed_addresses "
                                      "value=\"2\"/>\r\n"));
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();

    NoticeClient first(server.port());
    share::SubscriptionReply over = first.subscribe("", {"a", "b", "c"});
    EXPECT_EQ(over.status, share::SubscriptionStatus::TooManyAddresses);
    EXPECT_EQ(over.max_addresses, 2u);
    share::SubscriptionReply ok = first.subscribe("", {"a", "b"});
    ASSERT_EQ(ok.status, share::SubscriptionStatus::Subscribed);

    NoticeClient second(server.port());
    EXPECT_EQ(second.subscribe("", {"a"}).status, share::SubscriptionStatus::ServerFull);
    // Refused, it is still a request connection.
    second.raw().send_bytes(tarn::chunk_bytes(share::user_list_request()));
    EXPECT_EQ(second.next().tag(), share::tag::USRL);

    // On the held connection: too many keeps the old set, a new set replaces it.
    first.send_subscription("", {"x", "y", "z"});
    tarn::Chunk answer = first.next_notice();
    ASSERT_EQ(answer.tag(), share::tag::SUBA);
    share::SubscriptionReply kept = share::read_subscription_reply(answer);
    EXPECT_EQ(kept.status, share::SubscriptionStatus::TooManyAddresses);
    EXPECT_EQ(kept.subscriber_id, ok.subscriber_id);
    ASSERT_EQ(exchange(server.port(), commit_bytes("a")), share::tag::ACKM);
    EXPECT_EQ(first.next_notice().tag(), share::tag::PCHG) << "the old set is still watched";

    first.send_subscription("", {"b"});
    answer = first.next_notice();
    ASSERT_EQ(answer.tag(), share::tag::SUBA);
    EXPECT_EQ(share::read_subscription_reply(answer).status, share::SubscriptionStatus::Subscribed);
    ASSERT_EQ(exchange(server.port(), commit_bytes("a")), share::tag::ACKM);
    ASSERT_EQ(exchange(server.port(), commit_bytes("b")), share::tag::ACKM);
    tarn::Chunk notice = first.next_notice();
    ASSERT_EQ(notice.tag(), share::tag::PCHG);
    EXPECT_EQ(share::read_package_change(notice).address, "b") << "a is no longer watched";

    // A malformed SUBS on the held connection ends it; the server takes a new subscriber.
    first.raw().send_bytes(std::string("SUBS") + std::string("\x03\0\0\0", 4) + "abc");
    EXPECT_EQ(first.next_notice().tag(), tarn::make_tag("NONE"));
    NoticeClient third(server.port());
    EXPECT_EQ(third.subscribe("", {"a"}).status, share::SubscriptionStatus::Subscribed);
}

// A client that keeps sending SUBS and never reads fills the server's buffers: the server
// stops reading it, holds nothing more for it, and closes it after the stall time.
TEST(VantordNotices, AReaderThatStallsIsClosedAfterTheStallTime) {
    TempDir dir;
    write_settings(dir, settings_with("\t<stall_timeout value=\"1\"/>\r\n"));
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();

    NoticeClient stalled(server.port());
    ASSERT_EQ(stalled.subscribe("", {"a"}).status, share::SubscriptionStatus::Subscribed);
    const std::string subs = tarn::chunk_bytes(share::subscription_request({1, "", {"a"}}));
    std::string burst;
    for (int i = 0; i < 512; ++i) burst += subs;
    int fd = stalled.raw().native_handle();
    std::size_t sent = 0;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    // Sends until the server no longer takes anything (its replies wait in full buffers).
    for (;;) {
        // Whole SUBS chunks only: a partial send goes on where it stopped.
        std::size_t at = sent % burst.size();
        ssize_t n = send(fd, burst.data() + at, burst.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;  // already closed
        pollfd entry{fd, POLLOUT, 0};
        if (poll(&entry, 1, 3000) == 0) break;  // nothing taken for 3 s: the server stopped reading
        ASSERT_LT(Clock::now(), deadline) << "the server kept reading " << sent << " bytes";
    }
    EXPECT_GT(sent, 0u);
    // Everything that arrived is read now; the connection must have been closed by then.
    std::size_t received = 0;
    char buffer[65536];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        ASSERT_EQ(poll(&entry, 1, 5000), 1) << "the stalled connection was not closed";
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
    }
    EXPECT_GT(received, 0u);
    // The server is well: a new subscriber is served.
    NoticeClient next(server.port());
    EXPECT_EQ(next.subscribe("", {"a"}).status, share::SubscriptionStatus::Subscribed);
}
