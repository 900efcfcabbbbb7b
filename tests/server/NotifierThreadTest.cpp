// The notifier in process, with the server core and the listener on loopback: what only a
// store can cause (notices lost in an outage), and the end of the notice connections.
#include <gtest/gtest.h>

#include <filesystem>

#include "RawConnection.h"
#include "foundation/net/ListenSocket.h"
#include "foundation/stream/Chunk.h"
#include "server/ListenerThread.h"
#include "server/NotifierThread.h"
#include "server/ServerCore.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

using testing_support::RawConnection;

namespace {

// Answers the tag of one reply chunk, or 0 when fewer than the 8 header bytes came (a receive that
// timed out or a closed connection) or the chunk could not be read, so a missing reply fails the
// comparison rather than the test crashing.
std::uint32_t tag_of(const std::string& bytes) {
    tarn::MemoryStream in(bytes);
    tarn::Chunk chunk;
    return bytes.size() >= 8 && tarn::read_chunk(in, chunk) ? chunk.tag() : 0;
}

// A whole server in this process: the core keeps its files under a temporary directory, the
// listener accepts on a loopback port the system picks, and the notifier gets the core's change
// events. Members are built in declaration order, so the directory exists before the core uses it.
struct InProcessServer {
    testing_support::TempDir dir;
    server::ServerCore core{dir.path()};
    tarn::ListenSocket socket;
    server::NotifierThread notifier{server::NotifierThread::Limits{}};
    std::unique_ptr<server::ListenerThread> listener;

    InProcessServer() {
        std::filesystem::create_directories(core.settings().cache_path);
        EXPECT_TRUE(socket.listen(0, tarn::ListenSocket::Scope::Loopback, SOMAXCONN));
        // The notifier is opened and started before the core and listener are given it, so the
        // first change or subscription finds it running.
        EXPECT_TRUE(notifier.open());
        EXPECT_TRUE(notifier.start());
        core.set_change_listener(&notifier);
        listener = std::make_unique<server::ListenerThread>(core, socket, server::ConnectionRoster::Limits{},
                                                            &notifier);
        EXPECT_TRUE(listener->start());
    }
    ~InProcessServer() {
        // The listener stops first, so no new connection reaches the notifier while it closes its
        // own.
        listener->stop_all();
        notifier.stop_all();
    }
};

}  // namespace

TEST(NotifierThread, LostNoticesAreToldToEverySubscriberAsRsyn) {
    InProcessServer server;
    RawConnection a(server.socket.port()), b(server.socket.port());
    for (RawConnection* c : {&a, &b}) {
        c->send_bytes(tarn::chunk_bytes(share::subscription_request({1, "", {"http://a.test/"}})));
        ASSERT_EQ(tag_of(c->reply()), share::tag::SUBA);
    }
    // Both subscriptions are counted before the loss is told, so each of them must get the RSYN.
    EXPECT_EQ(server.notifier.subscriber_count(), 2u);
    server.notifier.notices_lost();
    EXPECT_EQ(tag_of(a.reply()), share::tag::RSYN);
    EXPECT_EQ(tag_of(b.reply()), share::tag::RSYN);
    // Notices go on after it.
    server.notifier.package_changed("http://a.test/", 5, std::nullopt);
    EXPECT_EQ(tag_of(a.reply()), share::tag::PCHG);
}

TEST(NotifierThread, StoppingClosesTheNoticeConnectionsAndRefusesNewOnes) {
    InProcessServer server;
    RawConnection held(server.socket.port());
    held.send_bytes(tarn::chunk_bytes(share::subscription_request({1, "", {}})));
    ASSERT_EQ(tag_of(held.reply()), share::tag::SUBA);
    // Ending the notifier alone must close the held subscription from the server side and leave no
    // subscriber counted.
    server.notifier.stop_all();
    EXPECT_TRUE(held.closed_by_server_within(5.0));
    EXPECT_EQ(server.notifier.subscriber_count(), 0u);

    // The listener still serves; a subscription is answered "full".
    RawConnection late(server.socket.port());
    // The listener still accepts; a subscription now gets a SUBA whose status is ServerFull
    // instead of a closed connection.
    late.send_bytes(tarn::chunk_bytes(share::subscription_request({1, "", {}})));
    std::string reply = late.reply();
    tarn::MemoryStream in(reply);
    tarn::Chunk chunk;
    ASSERT_TRUE(tarn::read_chunk(in, chunk));
    ASSERT_EQ(chunk.tag(), share::tag::SUBA);
    EXPECT_EQ(share::read_subscription_reply(chunk).status, share::SubscriptionStatus::ServerFull);
}
