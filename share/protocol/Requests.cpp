/*
 * Encodes each request of the share protocol as a tagged chunk and decodes it back with a
 * PayloadReader in the same field order. Single-string requests share one builder and one reader,
 * and packages go in as a nested PACK chunk. The search request switches its fields on the mode.
 * Readers read only the fields their format names, so any trailing bytes are left unread.
 */
#include "share/protocol/Requests.h"

#include <limits>

#include "foundation/stream/StringValue.h"
#include "memo/MemoPackage.h"
#include "share/protocol/PayloadReader.h"
#include "share/protocol/Tags.h"

namespace share {

namespace {

// Smallest encoding of a string: its length alone.
constexpr std::size_t kMinString = 4;

// The shared form of GMEM, DMEM and QMSG: one length-prefixed string and nothing else.
tarn::Chunk text_request(std::uint32_t tag, std::string_view text) {
    tarn::Chunk request(tag);
    tarn::write_string(request.payload(), text);
    return request;
}

}  // namespace

tarn::Chunk address_query_request(const AddressQuery& query) {
    tarn::Chunk request(tag::QURL);
    tarn::MemoryStream& out = request.payload();
    tarn::write_string(out, query.address);
    // The flag goes out as one byte, 1 or 0, so the reader's test for non-zero gives back the
    // bool.
    out << query.reference_time << static_cast<unsigned char>(query.has_objects ? 1 : 0);
    return request;
}

AddressQuery read_address_query(tarn::Chunk& request) {
    PayloadReader in(request);
    AddressQuery query;
    query.address = in.string();
    query.reference_time = in.time();
    query.has_objects = in.u8() != 0;
    return query;
}

tarn::Chunk package_fetch_request(std::string_view address) { return text_request(tag::GMEM, address); }

tarn::Chunk package_delete_request(std::string_view address) { return text_request(tag::DMEM, address); }

tarn::Chunk message_poll_request(std::string_view user_name) { return text_request(tag::QMSG, user_name); }

std::string read_text_request(tarn::Chunk& request) { return PayloadReader(request).string(); }

tarn::Chunk package_commit_request(const memo::MemoPackage& package) {
    tarn::Chunk request(tag::CMEM);
    package.write(request.payload());
    return request;
}

tarn::Chunk package_commit_request(const tarn::Chunk& package) {
    tarn::Chunk request(tag::CMEM);
    tarn::write_chunk(request.payload(), package);
    return request;
}

tarn::Chunk search_request(const SearchQuery& query) {
    tarn::Chunk request(tag::SURL);
    tarn::MemoryStream& out = request.payload();
    out << query.mode;
    // Modes 0, 1 and 2 share one layout: time, day count and a trailing newline byte that
    // read_search never reads.
    if (query.mode <= kSearchDays) {
        out << query.time << query.days << '\n';
    } else if (query.mode == kSearchText) {
        tarn::write_string(out, query.text);
    } else if (query.mode == kSearchMemoText) {
        tarn::write_string(out, query.text);
        out << query.flags << query.max_results;
    }
    // A mode past kSearchMemoText writes only the mode; the reader likewise stops after the mode
    // and leaves the query's other fields at their defaults.
    return request;
}

SearchQuery read_search(tarn::Chunk& request) {
    PayloadReader in(request);
    SearchQuery query;
    query.mode = in.u32();
    // The branches mirror search_request; the newline after the day count stays unread, which is
    // allowed because bytes after the last field are ignored.
    if (query.mode <= kSearchDays) {
        query.time = in.time();
        query.days = in.u32();
    } else if (query.mode == kSearchText) {
        query.text = in.string();
    } else if (query.mode == kSearchMemoText) {
        query.text = in.string();
        query.flags = in.u32();
        query.max_results = in.u32();
    }
    return query;
}

tarn::Chunk memo_text_probe_request() {
    tarn::Chunk request(tag::SURL);
    // The payload is the four mode bytes alone, so any field read after the mode runs past the
    // end.
    request.payload() << static_cast<std::uint32_t>(kSearchMemoText);
    return request;
}

tarn::Chunk user_list_request() { return tarn::Chunk(tag::QUSR); }

tarn::Chunk message_send_request(const InstantMessage& message) {
    tarn::Chunk request(tag::IMSG);
    tarn::MemoryStream& out = request.payload();
    tarn::write_string(out, message.sender);
    tarn::write_string(out, message.recipient);
    tarn::write_string(out, message.text);
    return request;
}

InstantMessage read_message_send(tarn::Chunk& request) {
    PayloadReader in(request);
    InstantMessage message;
    message.sender = in.string();
    message.recipient = in.string();
    message.text = in.string();
    return message;
}

tarn::Chunk subscription_request(const Subscription& subscription) {
    tarn::Chunk request(tag::SUBS);
    tarn::MemoryStream& out = request.payload();
    out << subscription.version;
    tarn::write_string(out, subscription.user);
    // Refuses more addresses than a u32 count can hold, before the count is written.
    if (subscription.addresses.size() > std::numeric_limits<std::uint32_t>::max())
        out.error("write error(write)");
    out << static_cast<std::uint32_t>(subscription.addresses.size());
    for (const std::string& address : subscription.addresses) tarn::write_string(out, address);
    return request;
}

Subscription read_subscription(tarn::Chunk& request) {
    PayloadReader in(request);
    Subscription subscription;
    // The version is read but not checked: any fields after the address list are left unread.
    subscription.version = in.u32();
    subscription.user = in.string();
    // Each address is at least its 4-byte length, so a count of 50 needs 200 bytes left.
    std::uint32_t n = in.count(kMinString);
    subscription.addresses.reserve(n);  // bounded by the payload through `count`
    for (std::uint32_t i = 0; i < n; ++i) subscription.addresses.push_back(in.string());
    return subscription;
}

tarn::Chunk client_id_request(std::uint32_t subscriber_id) {
    tarn::Chunk request(tag::CLID);
    request.payload() << subscriber_id;
    return request;
}

std::uint32_t read_client_id(tarn::Chunk& request) { return PayloadReader(request).u32(); }

}  // namespace share
