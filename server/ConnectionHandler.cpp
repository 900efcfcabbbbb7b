#include "server/ConnectionHandler.h"

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <thread>

#include "foundation/stream/IOException.h"
#include "server/ListenerThread.h"
#include "server/ServerCore.h"

namespace server {

ConnectionHandler::ConnectionHandler(ServerCore& core, ListenerThread& listener) : core_(core), listener_(listener) {}

ConnectionHandler::~ConnectionHandler() { stop(1.0); }

int ConnectionHandler::run() {
    while (!stop_requested()) {
        tarn::SocketHandle accepted;
        sockaddr_in peer{};
        if (!listener_.socket().accept(accepted, peer)) {
            if (stop_requested()) break;
            // A failing accept (descriptors exhausted) must not spin at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        listener_.connection_started();
        stream_.attach(std::move(accepted), peer);
        // A request announcing more than this ends the connection before anything is reserved.
        stream_.set_length_limit(core_.max_request());
        serve();
        if (!listener_.connection_ended()) break;  // enough others are waiting
    }
    finished_ = true;
    listener_.handler_finished();
    return 0;
}

void ConnectionHandler::serve() {
    // Reading blocks until a request arrives: no polling, no latency floor.
    try {
        while (!stop_requested()) {
            // Wait for the next request with a peek, so that a client closing the
            // connection (the usual end) is no exception.
            if (stream_.buffered().empty()) {
                char next;
                ssize_t n;
                do {
                    n = ::recv(stream_.native_handle(), &next, 1, MSG_PEEK);
                } while (n < 0 && errno == EINTR);
                if (n <= 0) break;
            }
            tarn::Chunk request;
            if (!tarn::read_chunk(stream_, request)) break;
            std::optional<tarn::Chunk> reply = core_.handle(request);
            if (!reply) continue;
            tarn::write_chunk(stream_, *reply);
            stream_.flush();
        }
    } catch (const tarn::IOException&) {
        // Peer closed, connection reset, malformed or oversized request: only this
        // connection ends.
    }
    stream_.close();
}

}  // namespace server
