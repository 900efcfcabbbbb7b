/*
 * Serves a loopback TCP port from one background thread that answers framed requests from an
 * in-memory map. Each frame is a four-byte tag, a four-byte little-endian length and a payload.
 * QURL, GMEM and CMEM get replies; other tags get none. The constructor binds and starts the
 * thread; the destructor wakes it through a pipe and joins it.
 */
#include "ReferenceServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Little-endian: the bytes 05 00 00 00 give 5.
std::uint32_t le32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// The inverse of le32: 300 gives the bytes 2C 01 00 00.
std::string put32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The tag's first four bytes, then the payload length, then the payload, so chunk("ACKM", "") is 8
// bytes long.
std::string chunk(const char* tag, const std::string& payload) {
    return std::string(tag, 4) + put32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// The first string of a payload.
std::string first_string(const std::string& payload) {
    // If the length prefix asks for more bytes than remain, substr clamps and returns what is
    // left.
    if (payload.size() < 4) return {};
    std::uint32_t n = le32(payload.data());
    return payload.substr(4, n);
}

struct Connection {
    int fd;
    std::string in;
};

}  // namespace

// Port 0 in the zeroed address lets the kernel choose, and getsockname reads the chosen port back.
// The thread starts last, after every field it uses is set.
ReferenceServer::ReferenceServer() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_fd_, 128);
    socklen_t length = sizeof address;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // If pipe fails, both ends are -1.
    if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { run(); });
}

// The thread is joined before any descriptor is closed, so it never polls a closed one.
ReferenceServer::~ReferenceServer() {
    char c = 'x';
    if (write(wake_[1], &c, 1) != 1) shutdown(listen_fd_, SHUT_RDWR);
    thread_.join();
    close(listen_fd_);
    close(wake_[0]);
    close(wake_[1]);
}

void ReferenceServer::run() {
    std::vector<Connection> connections;
    for (;;) {
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (auto& c : connections) fds.push_back({c.fd, POLLIN, 0});
        // The -1 timeout blocks until something is ready; a failed poll simply starts the round
        // again.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        // Any event on the wake pipe ends the loop, whatever else is ready.
        if (fds[0].revents != 0) break;
        if (fds[1].revents & POLLIN) {
            int fd = accept(listen_fd_, nullptr, nullptr);
            if (fd >= 0) {
                int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                connections.push_back({fd, {}});
            }
        }
        // fds[i] belongs to connections[i - 2] because fds was built in connection order; a
        // connection accepted this round lies past fds and is first read next round.
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            Connection& c = connections[i - 2];
            char buffer[65536];
            ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close, negative an error. The entry is only marked here, so
            // indices stay aligned until the erase after the loop.
            if (n <= 0) {
                close(c.fd);
                c.fd = -1;
                continue;
            }
            c.in.append(buffer, static_cast<std::size_t>(n));
            // Handles every complete frame in the buffer: a header announcing 5 bytes needs 13
            // buffered bytes, and a partial frame waits for the next recv.
            while (c.in.size() >= 8 && c.in.size() >= 8 + le32(c.in.data() + 4)) {
                std::size_t length = le32(c.in.data() + 4);
                std::string tag = c.in.substr(0, 4), payload = c.in.substr(8, length);
                c.in.erase(0, 8 + length);
                std::string reply;
                if (tag == "QURL") {
                    // One payload byte: 1 when the address was committed before, else 0.
                    reply = chunk("RURL", std::string(1, packages_.count(first_string(payload)) ? '\1' : '\0'));
                } else if (tag == "GMEM") {
                    auto it = packages_.find(first_string(payload));
                    reply = it == packages_.end() ? chunk("ERRO", "") : chunk("AMEM", it->second);
                } else if (tag == "CMEM") {
                    // The address is the first sub-chunk of the package: SURL at offset 8.
                    std::string address = payload.size() > 16 ? first_string(payload.substr(16)) : "";
                    // The whole payload is stored, and a later CMEM for the same address replaces
                    // it; a payload of 16 bytes or fewer is stored under the empty address.
                    packages_[address] = payload;
                    reply = chunk("ACKM", "");
                }
                // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE.
                if (!reply.empty()) send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    }
    for (auto& c : connections) close(c.fd);
}
