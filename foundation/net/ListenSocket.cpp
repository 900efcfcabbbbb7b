/*
 * Opens, accepts on and queries an IPv4 listening socket held in one SocketHandle. listen must
 * succeed before accept, wait_acceptable and port give useful results.
 */
#include "foundation/net/ListenSocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace tarn {

bool ListenSocket::listen(int port, Scope scope, int backlog) {
    close();
    if (port < 0 || port > 65535) return false;
    // The socket stays local until every step succeeds, so on any failure the member stays closed.
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return false;
    int on = 1;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(scope == Scope::Loopback ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return false;
    if (::listen(socket.get(), backlog) != 0) return false;
    socket_ = std::move(socket);
    return true;
}

bool ListenSocket::accept(SocketHandle& socket, sockaddr_in& peer) {
    for (;;) {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        int fd = ::accept4(socket_.get(), reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC);
        if (fd >= 0) {
            socket = SocketHandle(fd);
            peer = address;
            return true;
        }
        // A call interrupted by a signal is retried; any other error ends it.
        if (errno != EINTR) return false;
    }
}

bool ListenSocket::wait_acceptable(int timeout_ms) const { return socket_.wait(POLLIN, timeout_ms) == 1; }

int ListenSocket::port() const {
    if (!socket_.valid()) return 0;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    // After listening on port 0, this gives the port the system chose.
    return ntohs(local.sin_port);
}

}  // namespace tarn
