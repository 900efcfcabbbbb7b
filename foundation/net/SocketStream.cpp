#include "foundation/net/SocketStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/stream/IOException.h"

namespace tarn {

namespace {

bool set_blocking(int fd, bool blocking) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

// Each message is flushed whole, so small segments are never a storm; waiting for the
// peer's acknowledgement before sending the tail of a message would only add latency.
void disable_coalescing(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool resolve(const std::string& host, in_addr& address) {
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

int timeout_ms(double seconds) {
    if (!(seconds > 0)) return 0;  // also NaN
    double ms = std::ceil(seconds * 1000.0);
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

SocketStream::SocketStream(bool buffered) : BaseIOStream(false, buffered) {
    paced_ = true;
    set_length_limit(kDefaultLengthLimit);
}

SocketStream::~SocketStream() {
    try {
        if (socket_.valid()) flush();
    } catch (const IOException&) {
    }
}

bool SocketStream::bind_any() {
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    SocketHandle socket(fd);
    // The port is then chosen at connect time, when the destination is known: a client that
    // opens a connection per exchange leaves many ports in TIME_WAIT, and picking a free
    // port at bind time would have to scan past all of them.
    int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        error("Cannot Bind to socket");
    socket_ = std::move(socket);
    reset();
    return true;
}

bool SocketStream::connect_timed(const std::string& host, int port, double timeout_seconds) {
    int fd = socket_.get();
    if (fd < 0 || port < 0 || port > 65535) return false;
    in_addr address{};
    if (!resolve(host, address)) return false;
    peer_ = sockaddr_in{};
    peer_.sin_family = AF_INET;
    peer_.sin_port = htons(static_cast<std::uint16_t>(port));
    peer_.sin_addr = address;

    if (!set_blocking(fd, false)) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer_), sizeof peer_) != 0) {
        if (errno != EINPROGRESS) return false;
        if (socket_.wait(POLLOUT, timeout_ms(timeout_seconds)) == 0) return false;  // timed out
        int pending = 0;
        socklen_t size = sizeof pending;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) pending = errno;
        if (pending != 0) return false;
    }
    if (!set_blocking(fd, true)) return false;
    disable_coalescing(fd);
    return true;
}

void SocketStream::attach(SocketHandle socket, const sockaddr_in& peer) {
    close();
    socket_ = std::move(socket);
    peer_ = peer;
    if (socket_.valid()) disable_coalescing(socket_.get());
    reset();
}

void SocketStream::close() {
    // Empties the output buffer either way, so that no half-sent message can reach the
    // peer of a later connection of this stream.
    try {
        flush();
    } catch (const IOException&) {
    }
    if (channel_) {
        channel_->close_notify();
        channel_.reset();
    }
    if (!socket_.valid()) {
        reset();
        return;
    }
    socket_.close();
    peer_ = sockaddr_in{};
    reset();
}

SocketHandle SocketStream::detach(std::string& unread, std::unique_ptr<SecureChannel>& channel) {
    flush();
    unread.append(buffered());
    SocketHandle socket = std::move(socket_);
    channel = std::move(channel_);
    peer_ = sockaddr_in{};
    reset();
    return socket;
}

bool SocketStream::await_input() {
    if (has_pending_input()) return true;
    char next;
    ssize_t n;
    do {
        n = ::recv(socket_.get(), &next, 1, MSG_PEEK);
    } while (n < 0 && errno == EINTR);
    // A TLS record may be the peer's goodbye: the read that follows sees the end then.
    return n != 0;
}

bool SocketStream::is_connected() const { return socket_.valid() && !fail(); }

bool SocketStream::wait_readable(int seconds) {
    if (has_pending_input()) return true;
    int limit = seconds <= 0 ? 0 : (seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000);
    return socket_.wait(POLLIN, limit) != 0;
}

bool SocketStream::set_receive_timeout(double seconds) { return set_timeout(SO_RCVTIMEO, seconds); }

bool SocketStream::set_send_timeout(double seconds) { return set_timeout(SO_SNDTIMEO, seconds); }

bool SocketStream::set_timeout(int option, double seconds) {
    timeval limit{};
    if (seconds > 0) {
        int ms = timeout_ms(seconds);
        limit.tv_sec = ms / 1000;
        limit.tv_usec = (ms % 1000) * 1000;
    }
    return ::setsockopt(socket_.get(), SOL_SOCKET, option, &limit, sizeof limit) == 0;
}

int SocketStream::local_port() const {
    if (!socket_.valid()) return 0;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

char* SocketStream::read_raw(char* buffer, std::size_t capacity) {
    if (capacity == 0) return buffer;
    if (channel_) {
        SecureChannel::Result got = channel_->read(buffer, capacity);
        if (got.status == SecureChannel::Status::Done) return buffer + got.count;
        if (got.status == SecureChannel::Status::Closed) error("receive error, socket is closed");
        error("receive error");
    }
    for (;;) {
        ssize_t got = ::recv(socket_.get(), buffer, capacity, 0);
        if (got > 0) return buffer + got;
        if (got == 0) error("receive error, socket is closed");
        if (errno != EINTR) error("receive error");
    }
}

bool SocketStream::write_raw(const char* bytes, std::size_t count) {
    while (channel_ && count > 0) {
        SecureChannel::Result sent = channel_->write(bytes, count);
        if (sent.status != SecureChannel::Status::Done) error("send error");
        bytes += sent.count;
        count -= sent.count;
    }
    while (count > 0) {
        // No SIGPIPE: a peer that went away is a "send error", not the end of the process.
        ssize_t sent = ::send(socket_.get(), bytes, count, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            error("send error");
        }
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace tarn
