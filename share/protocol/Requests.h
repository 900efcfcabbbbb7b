#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/stream/Chunk.h"
#include "share/protocol/AddressQuery.h"
#include "share/protocol/InstantMessage.h"
#include "share/protocol/SearchQuery.h"
#include "share/protocol/Subscription.h"

// Builders and readers of the requests of the share protocol (the eight exchanges and the
// two of the notice connection). A builder answers the
// complete request chunk, ready for `send_request`; a reader takes the fields out of a
// request whose tag the caller has already matched (the server dispatches on the tag) and
// raises IOException "malformed payload" when a field runs past the end of the payload.
namespace memo {
class MemoPackage;
}

namespace share {

// QURL: string address; time reference; u8 flag (1 when the client's package has objects).
tarn::Chunk address_query_request(const AddressQuery& query);
AddressQuery read_address_query(tarn::Chunk& request);

// GMEM: string address.
tarn::Chunk package_fetch_request(std::string_view address);
// DMEM: string address.
tarn::Chunk package_delete_request(std::string_view address);
// QMSG: string user name.
tarn::Chunk message_poll_request(std::string_view user_name);
// The single string of GMEM, DMEM and QMSG.
std::string read_text_request(tarn::Chunk& request);

// CMEM: one complete package chunk ("PACK"), written by the package itself or passed on as
// an already built chunk. The server reads it with `read_package`.
tarn::Chunk package_commit_request(const memo::MemoPackage& package);
tarn::Chunk package_commit_request(const tarn::Chunk& package);

// SURL: u32 mode; modes 0 to 2: time, u32 day count, newline byte; mode 3: string text;
// mode 4: string text, u32 flags, u32 max results; any other mode: nothing more.
tarn::Chunk search_request(const SearchQuery& query);
// Reads the mode and the fields of that mode (not the trailing newline); an unknown mode
// reads nothing more and yields no results on the server.
SearchQuery read_search(tarn::Chunk& request);
// SURL with mode 4 and none of its fields: whether the server knows memo text search. One
// that does takes the request for malformed and closes the connection without a reply; one
// that does not reads a mode it does not know and answers RESL, finding nothing.
tarn::Chunk memo_text_probe_request();

// QUSR: empty payload.
tarn::Chunk user_list_request();

// IMSG: string sender; string recipient; string text.
tarn::Chunk message_send_request(const InstantMessage& message);
InstantMessage read_message_send(tarn::Chunk& request);

// SUBS: u32 version; string user; u32 n; n strings (addresses). The reader takes the fields
// of version 1 whatever the version says (later versions only append fields); a count that
// cannot fit in the payload is malformed before any address is read.
tarn::Chunk subscription_request(const Subscription& subscription);
Subscription read_subscription(tarn::Chunk& request);

// CLID: u32 subscriber id.
tarn::Chunk client_id_request(std::uint32_t subscriber_id);
std::uint32_t read_client_id(tarn::Chunk& request);

}  // namespace share
