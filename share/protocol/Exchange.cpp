/*
 * Sends a request chunk with an immediate flush and waits a bounded time for the start of the
 * reply before reading it whole.
 */
#include "share/protocol/Exchange.h"

#include <algorithm>

namespace share {

void send_request(tarn::SocketStream& connection, const tarn::Chunk& request) {
    tarn::write_chunk(connection, request);
    connection.flush();
}

bool receive_reply(tarn::SocketStream& connection, int wait_seconds, tarn::Chunk& reply) {
    // Only the first byte is bounded by this wait; once it is readable, the rest of the reply is
    // read without it.
    if (!connection.wait_readable(wait_seconds)) return false;
    return tarn::read_chunk(connection, reply);
}

bool reply_is(const tarn::Chunk& reply, std::initializer_list<std::uint32_t> accepted) {
    return std::find(accepted.begin(), accepted.end(), reply.tag()) != accepted.end();
}

}  // namespace share
