#pragma once

// A plain TCP connection to a server on the loopback address (or another address of the
// test's own network), for exact bytes, broken requests and clients that say nothing.
// Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

namespace testing_support {

class RawConnection {
public:
    explicit RawConnection(int port, const char* host = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, host, &address.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval wait{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    int native_handle() const { return fd_; }
    void send_bytes(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Reads one whole reply chunk (each receive waits 5 s at most); empty when the server
    // closed the connection.
    std::string reply() {
        std::string header = receive(8);
        if (header.size() < 8) return {};
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[4 + i])) << (8 * i);
        return header + receive(length);
    }
    // Waits up to `seconds` for the server to end the connection without sending anything.
    // False when it is still open then, or when bytes arrived instead.
    bool closed_by_server_within(double seconds) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(seconds * 1000)) != 1) return false;
        char next;
        ssize_t n = recv(fd_, &next, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }
    // The connection is still open: nothing was received and the server has not closed it.
    bool still_open() {
        char next;
        ssize_t n = recv(fd_, &next, 1, MSG_PEEK | MSG_DONTWAIT);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

private:
    std::string receive(std::size_t count) {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < count) {
            ssize_t n = recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    int fd_;
    bool connected_ = false;
};

}  // namespace testing_support
