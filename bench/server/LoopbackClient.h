#pragma once

// The client side of the server benches: one connection to a server on the loopback
// address, whole chunks sent and read, a reset at the end (a FIN would leave thousands of
// ports in TIME_WAIT). Blocking calls; one connection per thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

class LoopbackClient {
public:
    explicit LoopbackClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LoopbackClient() {
        linger reset{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(fd_);
    }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // Sends a request and reads its whole reply; false when either fails. `tag` gets the
    // reply's tag.
    bool exchange(const std::string& request, std::string& tag) {
        if (!connected_ ||
            send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return false;
        char header[8];
        if (!receive(header, sizeof header)) return false;
        tag.assign(header, 4);
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::size_t>(static_cast<unsigned char>(header[4 + i])) << (8 * i);
        std::vector<char> body(length);
        return receive(body.data(), length);
    }

private:
    bool receive(char* bytes, std::size_t count) {
        for (std::size_t got = 0; got < count;) {
            ssize_t n = recv(fd_, bytes + got, count - got, 0);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_;
    bool connected_ = false;
};
