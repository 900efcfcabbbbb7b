#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/stream/Chunk.h"
#include "share/protocol/InstantMessage.h"
#include "share/protocol/PackageChange.h"
#include "share/protocol/SearchEntry.h"
#include "share/protocol/SubscriptionReply.h"

// Builders and readers of the replies of the share protocol. A reader takes the fields out
// of a reply whose tag the caller has checked (`Exchange.h`) and raises IOException
// "malformed payload" when a count, string or record runs past the end of the payload.
namespace memo {
class MemoPackage;
}

namespace share {

// RURL: u8 found (1: the client should fetch the package).
tarn::Chunk query_reply(bool found);
bool read_query_reply(tarn::Chunk& reply);

// AMEM: one complete package chunk ("PACK").
tarn::Chunk package_reply(const memo::MemoPackage& package);
tarn::Chunk package_reply(const tarn::Chunk& package);

// Reads the package carried by an AMEM reply or a CMEM request into `package` (a fresh
// one: objects read are appended). False, raising nothing, when the payload does not hold
// a readable "PACK" chunk: another tag, a header or payload cut short, a length past the
// payload. Pictures are not decoded: they travel as their bytes.
bool read_package(tarn::Chunk& carrier, memo::MemoPackage& package);

// The same for a package passed on as a chunk, not taken apart.
bool read_package_chunk(tarn::Chunk& carrier, tarn::Chunk& package);

// ERRO, ACKM, EMSG: empty payloads.
tarn::Chunk error_reply();
tarn::Chunk ack_reply();
tarn::Chunk no_messages_reply();

// RESL: u32 n; n times string address, time.
tarn::Chunk search_reply(const std::vector<SearchEntry>& entries);
std::vector<SearchEntry> read_search_reply(tarn::Chunk& reply);

// USRL: u32 n; n strings.
tarn::Chunk user_list_reply(const std::vector<std::string>& names);
std::vector<std::string> read_user_list_reply(tarn::Chunk& reply);

// MSGN: string sender; string recipient; string text.
tarn::Chunk message_record(const InstantMessage& message);
// RMSG: u32 n; n MSGN chunks. The reader takes the three strings of each record without
// looking at the record's tag; a string running past its record is malformed.
tarn::Chunk message_list_reply(const std::vector<InstantMessage>& messages);
std::vector<InstantMessage> read_message_list_reply(tarn::Chunk& reply);

// The notice connection, server to browser.
// SUBA: u32 status; u32 subscriber id; u32 heartbeat seconds; u32 max addresses; u32 epoch.
// The status is read as it is: a value the reader does not know is the caller's to judge.
tarn::Chunk subscription_reply(const SubscriptionReply& reply);
SubscriptionReply read_subscription_reply(tarn::Chunk& reply);
// PCHG: string address; time.
tarn::Chunk package_change_notice(const PackageChange& change);
// The same bytes, header included, appended to `out` without building a chunk: the server
// writes one per subscriber of a changed page.
void append_package_change_notice(std::string& out, std::string_view address, std::int64_t time);
PackageChange read_package_change(tarn::Chunk& notice);
// MWAT, BEAT, RSYN: empty payloads.
tarn::Chunk message_waiting_notice();
tarn::Chunk heartbeat_notice();
tarn::Chunk resync_notice();

}  // namespace share
