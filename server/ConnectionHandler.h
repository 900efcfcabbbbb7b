#pragma once

#include <cstdint>
#include <optional>

#include "foundation/net/SocketStream.h"
#include "foundation/net/WorkerThread.h"
#include "foundation/stream/Chunk.h"

namespace server {

class ServerCore;
class ListenerThread;
class NotifierThread;
struct ConnectionState;

// A thread that accepts a connection and serves it until the client closes it (or sends a
// malformed or oversized request, or is cut by the listener, or the connection becomes a
// notice connection and goes to the notifier thread), then accepts the next. The
// thread that accepts is the one that serves: no hand-over between threads on the way of a
// request. It reports every step to the listener, which keeps enough of them waiting, cuts
// connections that keep it waiting too long, and joins those that end.
//
// Owned by the listener, which creates, starts, joins and destroys it; the body never ends
// its own object. While the listener's records name a connection of this handler (from the
// report that it was opened until the report that it was closed) the stream holds that
// connection, so `cut` and `input_waiting`, called by other threads under the listener's
// lock, reach the right socket.
class ConnectionHandler : public tarn::WorkerThread {
public:
    ConnectionHandler(ServerCore& core, ListenerThread& listener, int id);
    ~ConnectionHandler() override;

    int id() const { return id_; }
    // Ends the connection's waits at once (any thread): its reads see the end, its writes fail.
    void cut() { stream_.shutdown(); }
    // Bytes of the connection are waiting to be read (any thread).
    bool input_waiting() const;

protected:
    int run() override;
    void wake() override { stream_.shutdown(); }

private:
    static constexpr char kHandshakeRecord = 0x16;

    void serve();
    // With TLS on: a connection that opens with a TLS handshake is encrypted from here on.
    // False when the connection ended (or its handshake failed).
    bool start_tls(ConnectionState& connection);
    // The connection-level requests: CLID (remembered, never answered) and SUBS (answered
    // here when refused; a connection served as a user subscribes that user). True when
    // the connection went to the notifier.
    bool subscribe(tarn::Chunk& request, const ConnectionState& connection);

    ServerCore& core_;
    ListenerThread& listener_;
    const int id_;
    tarn::SocketStream stream_;
};

}  // namespace server
