/*
 * Exercises SocketStream over loopback connections set up with LoopbackPeer, whose accepted end is
 * a raw SocketHandle driven by send_all and receive_exactly so a test controls what arrives and
 * when. The tests cover chunk and value round trips in both directions, reads waiting for their
 * full count, readiness that counts buffered bytes, and IOException messages for a peer closing
 * mid-chunk, timeouts, an over-limit length and sending to a vanished peer. Further tests show
 * that close drops unsent output, plus the connect behaviours: refusal, full backlog, missing
 * bind, host names, and blocking mode after connecting.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/net/LoopbackPeer.h"
#include "foundation/net/SocketStream.h"
#include "foundation/net/Stopwatch.h"
#include "foundation/stream/Chunk.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/StringValue.h"

using tarn::Chunk;
using tarn::make_tag;
using tarn::SocketHandle;
using tarn::SocketStream;
using testing_support::LoopbackPeer;
using testing_support::receive_exactly;
using testing_support::send_all;

namespace {

// Returns the message of an IOException thrown by action, or a fixed text when none is thrown;
// other exception types propagate. Tests compare the exact message.
std::string thrown_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const tarn::IOException& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

TEST(SocketStream, ChunksAndValuesCrossInBothDirections) {
    LoopbackPeer peer;
    SocketStream client;
    SocketStream server;
    SocketHandle accepted = peer.connect(client);
    // The accepted handle is moved into the server stream, with an empty peer address.
    server.attach(std::move(accepted), sockaddr_in{});
    EXPECT_TRUE(client.is_connected());
    EXPECT_EQ(ntohs(client.peer_address().sin_port), peer.port());

    Chunk request(make_tag("QURL"));
    tarn::write_string(request.payload(), "http://example.test/\x83\x81");
    request.payload() << std::int64_t{1700000000} << static_cast<unsigned char>(1);
    tarn::write_chunk(client, request);
    // Written data waits in the output buffer until flushed, as the close test further down relies
    // on.
    client.flush();

    Chunk got;
    ASSERT_TRUE(tarn::read_chunk(server, got));
    EXPECT_EQ(got.tag(), make_tag("QURL"));
    std::string address;
    std::int64_t time = 0;
    unsigned char flag = 0;
    tarn::read_string(got.payload(), address);
    // Values are read back in the order they were written: string, 64-bit integer, byte.
    got.payload() >> time >> flag;
    EXPECT_EQ(address, "http://example.test/\x83\x81");
    EXPECT_EQ(time, 1700000000);
    EXPECT_EQ(flag, 1);

    // A reply larger than the output buffer and the read buffer arrives whole.
    Chunk reply(make_tag("AMEM"));
    std::string blob(20000, 'z');
    reply.payload().write(blob.data(), blob.size());
    tarn::write_chunk(server, reply);
    server.flush();
    ASSERT_TRUE(tarn::read_chunk(client, got));
    EXPECT_EQ(got.tag(), make_tag("AMEM"));
    // The whole 20000-byte payload is unread in the received chunk.
    EXPECT_EQ(got.payload().unread(), blob.size());
}

TEST(SocketStream, PacedReadWaitsForTheRestOfTheCount) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    // The eight bytes arrive as 3 and then 5, 50 ms apart, so a read returning the first segment
    // alone would fail.
    std::thread sender([&other] {
        send_all(other, "abc");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send_all(other, "defgh");
    });
    char bytes[8] = {};
    EXPECT_EQ(client.read(bytes, sizeof bytes), 8u);
    sender.join();
    EXPECT_EQ(std::string(bytes, 8), "abcdefgh");
}

TEST(SocketStream, PeerClosingMidChunkRaisesSocketClosed) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    std::string whole = chunk_bytes([] {
        Chunk c(make_tag("RESL"));
        c.payload() << std::uint32_t{5} << std::uint32_t{6};
        return c;
    }());
    // Dropping the last three bytes leaves the chunk incomplete when the peer closes.
    send_all(other, whole.substr(0, whole.size() - 3));
    other.close();
    Chunk got;
    EXPECT_EQ(thrown_text([&] { tarn::read_chunk(client, got); }), "receive error, socket is closed");
    EXPECT_FALSE(client.is_connected()) << "a raised error leaves the stream failed";
    // A failed stream keeps its descriptor; only close sets it to -1.
    EXPECT_GE(client.native_handle(), 0) << "the socket is still held until close";
    client.close();
    EXPECT_EQ(client.native_handle(), -1);
}

TEST(SocketStream, WaitReadableSeesBytesAlreadyBuffered) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    // A wait of 0 only polls.
    EXPECT_FALSE(client.wait_readable(0)) << "nothing sent yet";

    Chunk first(make_tag("ACKM"));
    Chunk second(make_tag("EMSG"));
    send_all(other, chunk_bytes(first) + chunk_bytes(second));  // one segment, one receive
    ASSERT_TRUE(client.wait_readable(1));
    Chunk got;
    // Reading the first chunk pulls both into the read buffer, leaving the socket empty, so the
    // next wait_readable must count buffered bytes.
    ASSERT_TRUE(tarn::read_chunk(client, got));
    EXPECT_EQ(got.tag(), make_tag("ACKM"));
    EXPECT_TRUE(client.wait_readable(0)) << "the second chunk waits in the read buffer";
    ASSERT_TRUE(tarn::read_chunk(client, got));
    EXPECT_EQ(got.tag(), make_tag("EMSG"));
    EXPECT_FALSE(client.wait_readable(0));
}

TEST(SocketStream, ReceiveTimeoutEndsAReadThePeerStopsFeeding) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    ASSERT_TRUE(client.set_receive_timeout(0.2));
    send_all(other, "ACKM");  // half a header, and the peer keeps the connection open
    Chunk got;
    // The peer is still open, so the message lacks the socket-closed part seen above.
    EXPECT_EQ(thrown_text([&] { tarn::read_chunk(client, got); }), "receive error");
}

TEST(SocketStream, SendTimeoutEndsAWriteThePeerDoesNotRead) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    ASSERT_TRUE(client.set_send_timeout(0.2));
    // The peer keeps the connection open and reads nothing: the buffers fill, then the
    // send waits for room that never comes.
    std::string block(1 << 20, 'x');
    std::string text = thrown_text([&] {
        // The 256-block cap ends the loop if no error comes, and the test then fails on "(nothing
        // thrown)".
        for (int i = 0; i < 256; ++i) {
            client.write(block.data(), block.size());
            client.flush();
        }
    });
    EXPECT_EQ(text, "send error");
}

TEST(SocketStream, LengthAboveTheLimitIsRejectedBeforeReceiving) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    // A header announcing 1 GiB and nothing after it: the reader must not wait for it.
    send_all(other, std::string("AMEM\x00\x00\x00\x40", 8));
    Chunk got;
    // The length is refused from the header alone, without waiting for payload.
    EXPECT_EQ(thrown_text([&] { tarn::read_chunk(client, got); }), "read error(chunk length)");
}

TEST(SocketStream, SendToAVanishedPeerRaisesSendError) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    // Closing the accepted end leaves the client writing to a peer that is gone.
    other.close();
    std::string text = thrown_text([&] {
        // The first send may still be taken by the kernel; the reset makes a later one fail.
        for (int i = 0; i < 100; ++i) {
            std::string block(4096, 'x');
            client.write(block.data(), block.size());
            client.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(text, "send error");
}

TEST(SocketStream, CloseDropsUnsentOutputInsteadOfPassingItToTheNextPeer) {
    LoopbackPeer peer;
    SocketStream client;
    {
        SocketHandle first = peer.connect(client);
        client << std::uint32_t{0xDEADBEEF};  // stays in the output buffer
        // Close must discard the four buffered bytes.
        client.close();
    }
    SocketHandle second = peer.connect(client);
    tarn::write_chunk(client, Chunk(make_tag("QUSR")));
    client.flush();
    // An empty chunk is the tag followed by a zero length, 8 bytes; any old bytes surviving close
    // would arrive first and break the match.
    EXPECT_EQ(receive_exactly(second, 8), std::string("QUSR\0\0\0\0", 8));
}

TEST(SocketStream, RefusedConnectionFailsAtOnce) {
    // Bound but not listening, so a connection there is refused.
    testing_support::ClosedPort closed;
    SocketStream client;
    ASSERT_TRUE(client.bind_any());
    tarn::Stopwatch watch;
    EXPECT_FALSE(client.connect_timed("127.0.0.1", closed.port(), 5.0));
    watch.stop();
    // Returning well under the 5 s time-out shows the refusal is reported at once.
    EXPECT_LT(watch.elapsed(), 2.0) << "a refusal must not wait for the time-out";
}

TEST(SocketStream, ConnectedSocketIsInBlockingMode) {
    LoopbackPeer peer;
    SocketStream client;
    SocketHandle other = peer.connect(client);
    int flags = ::fcntl(client.native_handle(), F_GETFL, 0);
    // After a timed connect the socket must have O_NONBLOCK cleared.
    EXPECT_EQ(flags & O_NONBLOCK, 0);
}

TEST(SocketStream, ConnectWithoutBindFails) {
    LoopbackPeer peer;
    SocketStream client;
    // connect_timed fails unless bind_any was called first.
    EXPECT_FALSE(client.connect_timed("127.0.0.1", peer.port(), 0.5));
}

TEST(SocketStream, NameFromTheHostsFileResolves) {
    std::ifstream hosts("/etc/hosts");
    std::string line;
    bool listed = false;
    while (std::getline(hosts, line))
        if (line.rfind("127.0.0.1", 0) == 0 && line.find("localhost") != std::string::npos) listed = true;
    if (!listed) GTEST_SKIP() << "/etc/hosts does not map localhost to 127.0.0.1";
    LoopbackPeer peer;
    SocketStream client;
    ASSERT_TRUE(client.bind_any());
    EXPECT_TRUE(client.connect_timed("localhost", peer.port(), 2.0));
}

// A listener that never accepts, its queue filled by other clients: the next connection
// attempt gets no answer, so it ends by the time-out.
TEST(SocketStream, ConnectToAFullBacklogTimesOut) {
    LoopbackPeer peer;
    std::vector<SocketHandle> fillers;
    bool full = false;
    // Up to 16 non-blocking connects, each polled 200 ms for writability; a poll that times out
    // means the listener's queue took no more connections.
    for (int i = 0; i < 16 && !full; ++i) {
        SocketHandle s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(peer.port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(s.get(), reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd entry{s.get(), POLLOUT, 0};
        full = ::poll(&entry, 1, 200) == 0;
        fillers.push_back(std::move(s));
    }
    if (!full) GTEST_SKIP() << "the kernel kept completing connections to a listener that never accepts";

    SocketStream client;
    ASSERT_TRUE(client.bind_any());
    tarn::Stopwatch watch;
    EXPECT_FALSE(client.connect_timed("127.0.0.1", peer.port(), 0.5));
    watch.stop();
    // The failure must come from the 0.5 s time-out, not earlier, and well before 5 s.
    EXPECT_GE(watch.elapsed(), 0.45);
    EXPECT_LT(watch.elapsed(), 5.0);
}
