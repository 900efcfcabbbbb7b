#pragma once

#include <cstdint>

#include "foundation/stream/Chunk.h"
#include "memo/ChunkValues.h"

// The chunk tags of the share protocol: the eight requests, their replies, the message
// record inside a message list, the package chunk carried by commits and fetches, the
// chunks of the notice connection and those of access (refusal, login).
namespace share::tag {

// Requests (client to server).
inline constexpr std::uint32_t QURL = tarn::make_tag("QURL");  // newer package for a page?
inline constexpr std::uint32_t GMEM = tarn::make_tag("GMEM");  // send the package of a page
inline constexpr std::uint32_t CMEM = tarn::make_tag("CMEM");  // store this package
inline constexpr std::uint32_t DMEM = tarn::make_tag("DMEM");  // the memos of a page were deleted
inline constexpr std::uint32_t SURL = tarn::make_tag("SURL");  // search pages with memos
inline constexpr std::uint32_t QUSR = tarn::make_tag("QUSR");  // known user names
inline constexpr std::uint32_t IMSG = tarn::make_tag("IMSG");  // deliver an instant message
inline constexpr std::uint32_t QMSG = tarn::make_tag("QMSG");  // my waiting messages

// Replies (server to client).
inline constexpr std::uint32_t RURL = tarn::make_tag("RURL");
inline constexpr std::uint32_t AMEM = tarn::make_tag("AMEM");
inline constexpr std::uint32_t ERRO = tarn::make_tag("ERRO");
inline constexpr std::uint32_t ACKM = tarn::make_tag("ACKM");
inline constexpr std::uint32_t RESL = tarn::make_tag("RESL");
inline constexpr std::uint32_t USRL = tarn::make_tag("USRL");
inline constexpr std::uint32_t RMSG = tarn::make_tag("RMSG");
inline constexpr std::uint32_t EMSG = tarn::make_tag("EMSG");

// The notice connection (docs/protocol.md, "The notice connection").
inline constexpr std::uint32_t SUBS = tarn::make_tag("SUBS");  // watch these pages (replaces the set)
inline constexpr std::uint32_t SUBA = tarn::make_tag("SUBA");  // the answer to every SUBS
inline constexpr std::uint32_t PCHG = tarn::make_tag("PCHG");  // a watched package changed
inline constexpr std::uint32_t MWAT = tarn::make_tag("MWAT");  // a message waits for the user
inline constexpr std::uint32_t BEAT = tarn::make_tag("BEAT");  // nothing happened for a heartbeat
inline constexpr std::uint32_t RSYN = tarn::make_tag("RSYN");  // notices were dropped: ask again
// On a request connection, before CMEM or DMEM: the committer's own subscriber id. Never answered.
inline constexpr std::uint32_t CLID = tarn::make_tag("CLID");

// Access (docs/protocol.md, "Access"): a refusal, a login and its answer, a connection's token.
inline constexpr std::uint32_t DENY = tarn::make_tag("DENY");  // refused: string reason (Japanese)
inline constexpr std::uint32_t LOGN = tarn::make_tag("LOGN");  // user and password for a token
inline constexpr std::uint32_t TOKN = tarn::make_tag("TOKN");  // the answer to LOGN
inline constexpr std::uint32_t AUTH = tarn::make_tag("AUTH");  // this connection is the token's user

// Records inside payloads.
inline constexpr std::uint32_t MSGN = tarn::make_tag("MSGN");
// The package chunk is the memo file format's own.
inline constexpr std::uint32_t PACK = memo::tags::PACK;

}  // namespace share::tag
