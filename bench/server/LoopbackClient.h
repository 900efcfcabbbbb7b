#pragma once

// The client side of the server benches: raw sockets to a server on the loopback address,
// and `LoopbackClient`, one connection that exchanges whole chunks and is reset at the end
// (a FIN would leave thousands of ports in TIME_WAIT). Blocking calls; one connection per
// thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

// A connected socket to `port` on the loopback address with Nagle off, or -1.
inline int connect_loopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool send_all(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Reads exactly `count` bytes; false at an error or the end of the stream.
inline bool receive(int fd, char* into, std::size_t count) {
    for (std::size_t got = 0; got < count;) {
        ssize_t n = recv(fd, into + got, count - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

class LoopbackClient {
public:
    explicit LoopbackClient(int port) : fd_(connect_loopback(port)) {}
    ~LoopbackClient() {
        if (fd_ < 0) return;
        linger reset{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(fd_);
    }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // Sends a request and reads its whole reply; false when either fails. `tag` gets the
    // reply's tag.
    bool exchange(const std::string& request, std::string& tag) {
        if (fd_ < 0 || !send_all(fd_, request)) return false;
        char header[8];
        if (!receive(fd_, header, sizeof header)) return false;
        tag.assign(header, 4);
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::size_t>(static_cast<unsigned char>(header[4 + i])) << (8 * i);
        std::vector<char> body(length);
        return receive(fd_, body.data(), length);
    }

private:
    int fd_;
};
