#include "server/ConnectionHandler.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <exception>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/tls/TlsChannel.h"
#include "server/AccessPolicy.h"
#include "server/ConnectionState.h"
#include "server/ListenerThread.h"
#include "server/NotifierThread.h"
#include "server/ServerCore.h"
#include "share/protocol/Exchange.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

namespace server {

ConnectionHandler::ConnectionHandler(ServerCore& core, ListenerThread& listener, int id)
    : core_(core), listener_(listener), id_(id) {}

ConnectionHandler::~ConnectionHandler() { stop(1.0); }

bool ConnectionHandler::input_waiting() const {
    pollfd entry{stream_.native_handle(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

int ConnectionHandler::run() {
    for (;;) {
        tarn::SocketHandle accepted;
        sockaddr_in peer{};
        if (!listener_.socket().accept(accepted, peer)) {
            // A connection reset while queued is just gone; anything else (descriptors
            // exhausted, the listener stopping) is the listener's to judge.
            if (errno == ECONNABORTED) continue;
            if (!listener_.accept_failed(*this)) break;
            continue;
        }
        // The stream holds the connection before the listener hears of it, so a cut from
        // the listener always reaches it.
        stream_.attach(std::move(accepted), peer);
        // A client that stops reading its reply cannot hold the handler either.
        stream_.set_send_timeout(listener_.request_seconds());
        if (listener_.connection_opened(*this)) serve();
        // Reported before the socket goes, so the listener never shuts down or polls a
        // descriptor number the system may already have given to another connection.
        bool again = listener_.connection_closed(*this);
        stream_.close();
        if (!again) break;
    }
    return 0;  // the last report was made: nothing of the listener is touched any more
}

void ConnectionHandler::serve() {
    // Reading blocks until a request arrives: no polling. The listener cuts a connection
    // whose request does not arrive whole in time.
    ConnectionState connection;
    connection.loopback = is_loopback(stream_.peer_address());
    connection.peer = dotted(stream_.peer_address());
    try {
        if (!start_tls(connection)) return;
        for (;;) {
            // Wait for the next request with a peek, so that a client closing the
            // connection (the usual end) is no exception.
            if (!stream_.await_input()) break;
            // A request announcing more than this ends the connection before anything is
            // reserved; a connection that would be refused may send little.
            stream_.set_length_limit(core_.request_limit(connection));
            tarn::Chunk request;
            if (!tarn::read_chunk(stream_, request)) break;
            if (!listener_.request_arrived(*this)) break;  // cut while it arrived
            if (request.tag() == share::tag::CLID) {
                connection.committer = share::read_client_id(request);
                if (!listener_.replied(*this)) break;
                continue;
            }
            // A SUBS of a connection that is not served is refused like any request.
            if (request.tag() == share::tag::SUBS && listener_.notifier() != nullptr &&
                core_.serves(connection)) {
                // Handed over: the listener hears that this connection closed, which for
                // this handler it has.
                if (subscribe(request, connection)) break;
                if (!listener_.replied(*this)) break;
                continue;
            }
            std::optional<tarn::Chunk> reply = core_.handle(request, connection);
            if (reply) {
                tarn::write_chunk(stream_, *reply);
                stream_.flush();
            }
            if (!listener_.replied(*this)) break;
        }
    } catch (const tarn::IOException&) {
        // Peer closed, connection reset or cut, malformed or oversized request: only this
        // connection ends.
    } catch (const std::exception& e) {
        // Anything else (memory) ends this connection too; the handler goes on and keeps
        // reporting, so the listener's records stay true.
        tarn::dlog() << "connection ended by an exception: " << e.what() << "\n";
    }
}

bool ConnectionHandler::start_tls(ConnectionState& connection) {
    const tarn::TlsContext* tls = core_.tls();
    if (tls == nullptr) return true;
    // A TLS client speaks first with a handshake record (type 22); a plain request begins
    // with a tag's capital letter. The wait counts against the request time.
    char first;
    ssize_t n;
    do {
        n = ::recv(stream_.native_handle(), &first, 1, MSG_PEEK);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    if (first != kHandshakeRecord) return true;
    std::string error;
    std::unique_ptr<tarn::TlsChannel> channel =
        tarn::TlsChannel::accept(*tls, stream_.native_handle(), error);
    if (!channel) {
        tarn::dlog() << "TLS handshake with " << connection.peer << " failed: " << error << "\n";
        return false;
    }
    stream_.secure(std::move(channel));
    connection.tls = true;
    return true;
}

bool ConnectionHandler::subscribe(tarn::Chunk& request, const ConnectionState& connection) {
    NotifierThread::Handover handover = listener_.notifier()->subscribe(stream_, request, connection.user);
    if (handover.taken) return true;
    share::send_request(stream_, share::subscription_reply(handover.reply));
    return false;
}

}  // namespace server
