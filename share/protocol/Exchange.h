#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/net/SocketStream.h"
#include "foundation/stream/Chunk.h"

// Sending a request and waiting for its reply on a client connection.
namespace share {

// How long the client waits for the first byte of a reply, in seconds.
inline constexpr int kShortReplyWait = 2;  // address query, fetch, both commit steps, delete
inline constexpr int kLongReplyWait = 10;  // message poll, user list, message send, search

// Writes the request chunk and flushes it. Stream errors raise IOException.
void send_request(tarn::SocketStream& connection, const tarn::Chunk& request);

// Waits up to `wait_seconds` for the reply to begin, then reads the whole reply chunk.
// False when nothing arrives within the wait. Stream errors (peer closed, a length above
// the stream's limit) raise IOException; the caller ends the exchange on either.
bool receive_reply(tarn::SocketStream& connection, int wait_seconds, tarn::Chunk& reply);

// True when the reply carries one of the tags the exchange accepts; any other tag is a
// failed exchange.
bool reply_is(const tarn::Chunk& reply, std::initializer_list<std::uint32_t> accepted);

}  // namespace share
