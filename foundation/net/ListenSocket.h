#pragma once

#include <netinet/in.h>

#include "foundation/net/SocketHandle.h"

namespace tarn {

// The server's listening socket (IPv4). Owned and used by one thread (the listener);
// `shutdown` may be called from another thread to end a blocked `accept` when the listener
// is being stopped.
class ListenSocket {
public:
    // Which local addresses to listen on: all of them (the server), or only the loopback
    // address (tests and local tools, which must not be reachable from other machines).
    enum class Scope { AnyAddress, Loopback };

    ListenSocket() = default;
    ~ListenSocket() = default;  // the handle closes the socket
    ListenSocket(const ListenSocket&) = delete;
    ListenSocket& operator=(const ListenSocket&) = delete;

    // Creates a socket with address reuse (so a restart finds the port free although
    // connections of the last run still linger), binds it to `port` (0: the system picks
    // one, see `port`) and listens with the given backlog. False on any failure; a socket
    // still held is closed first.
    bool listen(int port, Scope scope = Scope::AnyAddress, int backlog = 1);

    // Blocks until a client connects; the new connection and its peer address go to the
    // out parameters. False when the accept fails (also after `shutdown`).
    bool accept(SocketHandle& socket, sockaddr_in& peer);

    // Waits up to `timeout_ms` (negative: without limit) for a pending connection.
    bool wait_acceptable(int timeout_ms) const;

    // Makes a blocked or later `accept` fail at once (any thread); `close` still follows.
    void shutdown() { socket_.shutdown(); }
    void close() { socket_.close(); }
    bool is_open() const { return socket_.valid(); }

    // The bound local port, 0 when no socket is held.
    int port() const;

private:
    SocketHandle socket_;
};

}  // namespace tarn
