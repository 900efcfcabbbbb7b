#include "server/ConnectionHandler.h"

#include "foundation/stream/IOException.h"
#include "server/ServerCore.h"

namespace server {

ConnectionHandler::ConnectionHandler(ServerCore& core, tarn::SocketHandle socket, const sockaddr_in& peer,
                                     std::uint64_t max_request)
    : core_(core) {
    stream_.attach(std::move(socket), peer);
    // A request announcing more than this ends the connection before anything is reserved.
    stream_.set_length_limit(max_request);
}

ConnectionHandler::~ConnectionHandler() { stop(1.0); }

int ConnectionHandler::run() {
    // Reading blocks until a request arrives: no polling, no latency floor.
    try {
        while (!stop_requested()) {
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
    finished_ = true;
    return 0;
}

}  // namespace server
