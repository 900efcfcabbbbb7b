#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/SocketStream.h"

namespace testing_support {

// A listener on 127.0.0.1 (port picked by the system) and helpers to connect a client
// stream to it and to take the accepted end as a raw socket, so that a test controls
// exactly which bytes arrive and when.
class LoopbackPeer {
public:
    LoopbackPeer() { EXPECT_TRUE(listener_.listen(0, tarn::ListenSocket::Scope::Loopback)); }

    int port() const { return listener_.port(); }
    tarn::ListenSocket& listener() { return listener_; }

    // Connects `client` and accepts the other end.
    tarn::SocketHandle connect(tarn::SocketStream& client) {
        EXPECT_TRUE(client.bind_any());
        EXPECT_TRUE(client.connect_timed("127.0.0.1", port(), 2.0));
        return accept();
    }

    tarn::SocketHandle accept() {
        tarn::SocketHandle socket;
        sockaddr_in peer{};
        EXPECT_TRUE(listener_.accept(socket, peer));
        return socket;
    }

private:
    tarn::ListenSocket listener_;
};

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused.
class ClosedPort {
public:
    ClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(socket_.get(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        socklen_t size = sizeof local;
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
    }
    int port() const { return port_; }

private:
    tarn::SocketHandle socket_;
    int port_ = 0;
};

inline void send_all(const tarn::SocketHandle& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ASSERT_GT(sent, 0);
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Receives until `count` bytes have arrived or the peer closes.
inline std::string receive_exactly(const tarn::SocketHandle& socket, std::size_t count) {
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < count) {
        std::size_t want = std::min(sizeof buffer, count - bytes.size());
        ssize_t got = ::recv(socket.get(), buffer, want, 0);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// Descriptors this process holds now, to show that a piece of work leaks none.
inline std::size_t open_descriptor_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace testing_support
