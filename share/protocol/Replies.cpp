/*
 * Encodes each reply and notice of the share protocol as a tagged chunk and decodes it back with a
 * PayloadReader, in the header's field order. Lists are written as a u32 count followed by the
 * items, and write_count refuses sizes beyond u32. On reading, `count` is given the smallest item
 * encoding so the count is checked against the payload before anything is reserved. Packages
 * travel as a nested PACK chunk, either written by the package itself or passed on as a chunk. One
 * builder writes PCHG bytes straight into a string.
 */
#include "share/protocol/Replies.h"

#include <limits>

#include "foundation/stream/IOException.h"
#include "foundation/stream/StringValue.h"
#include "memo/MemoPackage.h"
#include "share/protocol/PayloadReader.h"
#include "share/protocol/Tags.h"

namespace share {

namespace {

// Smallest encodings of one item, used to reject counts that cannot fit in a payload.
constexpr std::size_t kMinString = 4;
// A search entry is at least an empty string (its 4-byte length) plus the 8-byte time, so 12
// bytes.
constexpr std::size_t kMinSearchEntry = kMinString + 8;
// A nested record is at least its 8-byte header.
constexpr std::size_t kMinChunk = 8;

void write_count(tarn::MemoryStream& out, std::size_t n) {
    // Refuses a list whose size does not fit the u32 count, rather than letting the cast wrap it.
    if (n > std::numeric_limits<std::uint32_t>::max()) out.error("write error(write)");
    out << static_cast<std::uint32_t>(n);
}

}  // namespace

tarn::Chunk query_reply(bool found) {
    tarn::Chunk reply(tag::RURL);
    reply.payload() << static_cast<unsigned char>(found ? 1 : 0);
    return reply;
}

bool read_query_reply(tarn::Chunk& reply) { return PayloadReader(reply).u8() != 0; }

tarn::Chunk package_reply(const memo::MemoPackage& package) {
    tarn::Chunk reply(tag::AMEM);
    package.write(reply.payload());
    return reply;
}

bool read_package(tarn::Chunk& carrier, memo::MemoPackage& package) {
    try {
        // A package that fails to read, either by returning false or by raising IOException,
        // becomes a plain false for the caller.
        return package.read(carrier.payload());
    } catch (const tarn::IOException&) {
        return false;
    }
}

tarn::Chunk package_reply(const tarn::Chunk& package) {
    tarn::Chunk reply(tag::AMEM);
    tarn::write_chunk(reply.payload(), package);
    return reply;
}

bool read_package_chunk(tarn::Chunk& carrier, tarn::Chunk& package) {
    try {
        package = PayloadReader(carrier).chunk();
    } catch (const tarn::IOException&) {
        return false;
    }
    // A readable nested chunk with any other tag is still refused.
    return package.tag() == tag::PACK;
}

tarn::Chunk error_reply() { return tarn::Chunk(tag::ERRO); }

tarn::Chunk ack_reply() { return tarn::Chunk(tag::ACKM); }

tarn::Chunk no_messages_reply() { return tarn::Chunk(tag::EMSG); }

tarn::Chunk search_reply(const std::vector<SearchEntry>& entries) {
    tarn::Chunk reply(tag::RESL);
    tarn::MemoryStream& out = reply.payload();
    write_count(out, entries.size());
    for (const SearchEntry& entry : entries) {
        tarn::write_string(out, entry.address);
        out << entry.time;
    }
    return reply;
}

std::vector<SearchEntry> read_search_reply(tarn::Chunk& reply) {
    PayloadReader in(reply);
    // Each entry needs at least 12 bytes, so 100 entries demand 1200 bytes left in the payload.
    std::uint32_t n = in.count(kMinSearchEntry);
    std::vector<SearchEntry> entries;
    entries.reserve(n);  // bounded by the payload through `count`
    for (std::uint32_t i = 0; i < n; ++i) {
        SearchEntry entry;
        entry.address = in.string();
        entry.time = in.time();
        entries.push_back(std::move(entry));
    }
    return entries;
}

tarn::Chunk user_list_reply(const std::vector<std::string>& names) {
    tarn::Chunk reply(tag::USRL);
    tarn::MemoryStream& out = reply.payload();
    write_count(out, names.size());
    for (const std::string& name : names) tarn::write_string(out, name);
    return reply;
}

std::vector<std::string> read_user_list_reply(tarn::Chunk& reply) {
    PayloadReader in(reply);
    std::uint32_t n = in.count(kMinString);
    std::vector<std::string> names;
    names.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) names.push_back(in.string());
    return names;
}

tarn::Chunk message_record(const InstantMessage& message) {
    tarn::Chunk record(tag::MSGN);
    tarn::MemoryStream& out = record.payload();
    tarn::write_string(out, message.sender);
    tarn::write_string(out, message.recipient);
    tarn::write_string(out, message.text);
    return record;
}

tarn::Chunk message_list_reply(const std::vector<InstantMessage>& messages) {
    tarn::Chunk reply(tag::RMSG);
    tarn::MemoryStream& out = reply.payload();
    write_count(out, messages.size());
    for (const InstantMessage& message : messages) tarn::write_chunk(out, message_record(message));
    return reply;
}

std::vector<InstantMessage> read_message_list_reply(tarn::Chunk& reply) {
    PayloadReader in(reply);
    std::uint32_t n = in.count(kMinChunk);
    std::vector<InstantMessage> messages;
    messages.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Each record is read as a whole chunk and its three strings are then taken from that
        // chunk's own payload, so a string cannot run on into the next record.
        tarn::Chunk record = in.chunk();
        PayloadReader fields(record);
        InstantMessage message;
        message.sender = fields.string();
        message.recipient = fields.string();
        message.text = fields.string();
        messages.push_back(std::move(message));
    }
    return messages;
}

tarn::Chunk subscription_reply(const SubscriptionReply& reply) {
    tarn::Chunk chunk(tag::SUBA);
    // The five fields are written in the order read_subscription_reply takes them; the status goes
    // out as its underlying value.
    chunk.payload() << static_cast<std::uint32_t>(reply.status) << reply.subscriber_id
                    << reply.heartbeat_seconds << reply.max_addresses << reply.epoch;
    return chunk;
}

SubscriptionReply read_subscription_reply(tarn::Chunk& reply) {
    PayloadReader in(reply);
    SubscriptionReply result;
    result.status = static_cast<SubscriptionStatus>(in.u32());
    result.subscriber_id = in.u32();
    result.heartbeat_seconds = in.u32();
    result.max_addresses = in.u32();
    result.epoch = in.u32();
    return result;
}

tarn::Chunk package_change_notice(const PackageChange& change) {
    tarn::Chunk notice(tag::PCHG);
    tarn::write_string(notice.payload(), change.address);
    notice.payload() << change.time;
    return notice;
}

void append_package_change_notice(std::string& out, std::string_view address, std::int64_t time) {
    auto put = [&out](std::uint64_t value, int bytes) {
        // Writes the low `bytes` bytes of `value`, least significant byte first.
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // The chunk length adds 12 to the address size (4 for the string's length, 8 for the time), so
    // a larger address would wrap the u32 length.
    if (address.size() > std::numeric_limits<std::uint32_t>::max() - 12)
        throw tarn::IOException("write error(write)");
    put(tag::PCHG, 4);
    // For the address "abc" the length is 15, so the whole notice is 8 header bytes plus 15, that
    // is 23 bytes.
    put(address.size() + 12, 4);
    put(address.size(), 4);
    out.append(address);
    put(static_cast<std::uint64_t>(time), 8);
}

PackageChange read_package_change(tarn::Chunk& notice) {
    PayloadReader in(notice);
    PackageChange change;
    change.address = in.string();
    change.time = in.time();
    return change;
}

// The three notices carry no payload; the tag alone is the message.
tarn::Chunk message_waiting_notice() { return tarn::Chunk(tag::MWAT); }

tarn::Chunk heartbeat_notice() { return tarn::Chunk(tag::BEAT); }

tarn::Chunk resync_notice() { return tarn::Chunk(tag::RSYN); }

}  // namespace share
