// The real vantord's connection handling: bursts of clients beyond the waiting handlers,
// clients that say nothing or stop half-way, and the cap on open connections.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RawConnection.h"
#include "VantordProcess.h"
#include "server/ListenerThread.h"
#include "support/ChunkBytes.h"
#include "support/TempDir.h"

using fixture::chunk;
using fixture::le32;
using fixture::le64;
using fixture::str;
using testing_support::RawConnection;
using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::VantordProcess;
using testing_support::write_file_bytes;

namespace {

const std::string kQuery = chunk("QURL", str("http://burst.test/") + le64(0) + std::string(1, '\1'));
const std::string kNotFound = chunk("RURL", std::string(1, '\0'));
const std::string kUsers = chunk("QUSR", "");
const std::string kNoUsers = chunk("USRL", le32(0));

using Clock = std::chrono::steady_clock;

// `count` clients connect at once, each sends `request` and waits for one reply; answers
// how many got exactly `reply` before `limit_seconds` passed. One thread drives them all
// through non-blocking sockets, so the connections really arrive together.
int burst(int port, int count, const std::string& request, const std::string& reply, double limit_seconds) {
    struct Client {
        int fd = -1;
        bool sent = false;
        bool done = false;
        std::string received;
    };
    std::vector<Client> clients(static_cast<std::size_t>(count));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (Client& c : clients) {
        c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
            c.done = true;
    }
    const auto deadline = Clock::now() + std::chrono::duration<double>(limit_seconds);
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<Client*> owners;
        for (Client& c : clients) {
            if (c.done) continue;
            waiting.push_back({c.fd, static_cast<short>(c.sent ? POLLIN : POLLOUT), 0});
            owners.push_back(&c);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (waiting.empty() || left <= 0) break;
        if (poll(waiting.data(), waiting.size(), static_cast<int>(left)) <= 0) continue;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Client& c = *owners[i];
            if (waiting[i].revents == 0) continue;
            if (!c.sent) {
                // A small request goes out whole into an empty socket buffer.
                c.sent = send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(request.size());
                c.done = !c.sent;
                continue;
            }
            char buffer[256];
            ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) c.received.append(buffer, static_cast<std::size_t>(n));
            c.done = n <= 0 || c.received.size() >= reply.size();
        }
    }
    int answered = 0;
    for (Client& c : clients) {
        if (c.received == reply) ++answered;
        // A reset instead of a close: thousands of client ports must not linger in TIME_WAIT.
        linger reset{1, 0};
        setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(c.fd);
    }
    return answered;
}

// Waits up to `seconds` until `wanted` of the connections have been closed by the server;
// answers how many were closed by then.
int closed_by_server_within(std::vector<std::unique_ptr<RawConnection>>& connections, int wanted,
                            double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<RawConnection*> open;
    for (auto& c : connections) open.push_back(c.get());
    int closed = 0;
    while (closed < wanted) {
        std::vector<pollfd> waiting;
        for (RawConnection* c : open) waiting.push_back({c->native_handle(), POLLIN, 0});
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || poll(waiting.data(), waiting.size(), static_cast<int>(left)) <= 0) break;
        std::erase_if(open, [&](RawConnection* c) {
            if (!c->closed_by_server_within(0)) return false;
            ++closed;
            return true;
        });
    }
    return closed;
}

// vantord.xml with the given extra elements; the port comes from the command line.
void write_settings(const TempDir& dir, const std::string& elements) {
    write_file_bytes(
        dir.file("vantord.xml"),
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<vantord>\r\n" + elements + "</vantord>\r\n");
}

}  // namespace

// Handlers that end after a burst used to be joined by the listener while it held the lock
// they needed to say they had ended: after some hundred bursts nothing was answered any more
// and SIGTERM never ended the process.
TEST(VantordConnections, BurstsBeyondTheWaitingHandlersAreAllAnsweredAndSigtermEnds) {
    TempDir dir;
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();
    // More clients than handlers wait at most, so that handlers are started and end in
    // every burst.
    const int clients = 2 * server::ListenerThread::kMaxWaiting;
    // The old fault showed within a few such bursts, at the latest after some hundred of 48.
    for (int round = 0; round < 150; ++round)
        ASSERT_EQ(burst(server.port(), clients, kQuery, kNotFound, 10.0), clients) << "burst " << round;

    RawConnection poller(server.port());
    poller.send_bytes(chunk("QMSG", str("walker")));
    ASSERT_EQ(poller.reply(), chunk("RMSG", le32(0)));
    EXPECT_EQ(server.terminate_within(10.0), std::optional<int>(0)) << "SIGTERM ends the server in time";
    EXPECT_NE(read_file_bytes(dir.file("user.xml")).find("walker"), std::string::npos)
        << "user.xml was written";
}

TEST(VantordConnections, ClientsThatDoNotDeliverARequestInTimeAreClosed) {
    TempDir dir;
    write_settings(dir, "\t<request_timeout value=\"1\"/>\r\n");
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();

    RawConnection silent(server.port());
    RawConnection half(server.port());
    half.send_bytes(kUsers.substr(0, 6));  // a header cut short, then nothing
    RawConnection kept(server.port());
    kept.send_bytes(kUsers);
    ASSERT_EQ(kept.reply(), kNoUsers);  // answered, then idle on the same connection
    struct Case {
        const char* what;
        RawConnection& connection;
    } cases[] = {{"sends nothing", silent}, {"stops within a request", half}, {"idles after a reply", kept}};
    for (const Case& c : cases) EXPECT_TRUE(c.connection.closed_by_server_within(10.0)) << c.what;

    RawConnection fresh(server.port());
    fresh.send_bytes(kUsers);
    EXPECT_EQ(fresh.reply(), kNoUsers);
}

// With every connection taken by clients that say nothing, a new client is still answered:
// it takes the place of the one that has waited longest.
TEST(VantordConnections, AtTheCapANewClientIsAnswered) {
    TempDir dir;
    const int cap = 4;
    write_settings(dir, "\t<max_connections value=\"" + std::to_string(cap) +
                            "\"/>\r\n\t<request_timeout value=\"600\"/>\r\n");
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();

    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 2 * cap; ++i) silent.push_back(std::make_unique<RawConnection>(server.port()));
    // Each connection beyond the cap closes an older one; after that, all of them are known
    // to the server, so the clients below cannot be mistaken for older ones.
    EXPECT_EQ(closed_by_server_within(silent, cap, 10.0), cap) << "connections beyond the cap make way";
    for (int round = 0; round < 3; ++round) {
        RawConnection client(server.port());
        client.send_bytes(kUsers);
        EXPECT_EQ(client.reply(), kNoUsers) << "client " << round;
    }
    int open = 0;
    for (auto& connection : silent) open += connection->still_open() ? 1 : 0;
    EXPECT_GE(open, 1) << "only as many as needed are closed";
}
