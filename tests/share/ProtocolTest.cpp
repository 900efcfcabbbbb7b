/*
 * Pins the share protocol's wire format: every builder must give fixed bytes, every reader must
 * return the fields its builder wrote, and readers must reject payloads that are cut short or
 * whose counts and lengths reach past their bytes with an IOException. Chunks are compared in
 * their wire form: a four-byte tag, a little-endian 32-bit payload length, then the payload. The
 * helpers below move chunks to and from those bytes through a memory stream, so builders and
 * readers meet only through bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/stream/Chunk.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/StringValue.h"
#include "memo/MemoObject.h"
#include "memo/MemoPackage.h"
#include "share/protocol/Access.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/ChunkBytes.h"

using tarn::Chunk;
using namespace std::string_literals;

using fixture::le32;
using fixture::le64;
using fixture::str;

namespace {

// The length field is written along with the payload, so comparing whole strings also checks the
// declared length.
std::string wire(const Chunk& chunk) {
    tarn::MemoryStream out;
    tarn::write_chunk(out, chunk);
    return std::string(out.bytes());
}

// A failed read is recorded as a test failure, but the chunk is still returned so the test goes
// on.
Chunk parse(const std::string& bytes) {
    tarn::MemoryStream in(bytes);
    Chunk chunk;
    EXPECT_TRUE(tarn::read_chunk(in, chunk));
    return chunk;
}

// A chunk with the given tag and payload bytes.
Chunk raw(std::uint32_t tag, const std::string& payload) {
    // The bytes are written unchecked, which lets the tests build payloads no builder would make,
    // such as cut or lying ones.
    Chunk chunk(tag);
    chunk.payload().write(payload.data(), payload.size());
    return chunk;
}

// Skips the 8-byte header (tag 4, length 4); for "QUSR\0\0\0\0" this leaves an empty string.
std::string payload_of(const Chunk& chunk) { return wire(chunk).substr(8); }

const std::string kAddress = "http://example.test/\x83\x81\x83\x82";  // Shift_JIS stays bytes

}  // namespace

TEST(Protocol, RequestAndReplyBytesAreFixed) {
    share::SearchQuery day;
    day.mode = share::kSearchOneDay;
    // Written little-endian, so 0x0102030405060708 appears below as 08 07 06 05 04 03 02 01.
    day.time = 0x0102030405060708;
    day.days = 1;
    share::SearchQuery text;
    text.mode = share::kSearchText;
    text.text = "memo";
    struct Case {
        const char* name;
        Chunk chunk;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"QUSR", share::user_list_request(), "QUSR\0\0\0\0"s});
    // Length 17 is mode 4 + time 8 + days 4 + the trailing newline 1.
    cases.push_back({"SURL mode 0", share::search_request(day),
                     "SURL"s + le32(17) + le32(0) + "\x08\x07\x06\x05\x04\x03\x02\x01"s + le32(1) + "\n"});
    // str puts a 32-bit length before the bytes, so "memo" takes 8 and the payload is 4 + 8 = 12.
    cases.push_back({"SURL mode 3", share::search_request(text), "SURL"s + le32(12) + le32(3) + str("memo")});
    share::SearchQuery memo_text;
    memo_text.mode = share::kSearchMemoText;
    memo_text.text = "\x8b\x63&#128578;";
    memo_text.flags = share::kSearchAuthors;
    memo_text.max_results = 500;
    // 27 is mode 4 + the 11-byte text with its 4-byte length + flags 4 + count 4.
    cases.push_back({"SURL mode 4", share::search_request(memo_text),
                     "SURL"s + le32(27) + le32(4) + str("\x8b\x63&#128578;") + le32(1) + le32(500)});
    // Even an empty address carries its zero length prefix, so the payload is 4 bytes.
    cases.push_back({"GMEM empty address", share::package_fetch_request(""), "GMEM"s + le32(4) + le32(0)});
    // 14 is "a" with its length (5) + the 64-bit time (8) + one flag byte.
    cases.push_back({"QURL", share::address_query_request({"a", -1, true}),
                     "QURL"s + le32(14) + str("a") + le64(-1) + "\x01"});
    cases.push_back({"IMSG", share::message_send_request({"me", "you", "hi"}),
                     "IMSG"s + le32(19) + str("me") + str("you") + str("hi")});
    cases.push_back({"RMSG empty", share::message_list_reply({}), "RMSG"s + le32(4) + le32(0)});
    cases.push_back({"RURL", share::query_reply(true), "RURL"s + le32(1) + "\x01"});
    cases.push_back({"ACKM", share::ack_reply(), "ACKM\0\0\0\0"s});
    cases.push_back(
        {"RESL", share::search_reply({{"p", 5}}), "RESL"s + le32(17) + le32(1) + str("p") + le64(5)});
    // Each message travels as a nested MSGN chunk: count 4 + header 8 + three one-byte strings at
    // 5 each = 27.
    cases.push_back({"RMSG", share::message_list_reply({{"a", "b", "c"}}),
                     "RMSG"s + le32(27) + le32(1) + "MSGN" + le32(15) + str("a") + str("b") + str("c")});
    // The notice connection.
    cases.push_back({"SUBS", share::subscription_request({1, "me", {"a", "bc"}}),
                     "SUBS"s + le32(25) + le32(1) + str("me") + le32(2) + str("a") + str("bc")});
    cases.push_back({"SUBS empty set", share::subscription_request({1, "", {}}),
                     "SUBS"s + le32(12) + le32(1) + le32(0) + le32(0)});
    // The status goes out as its number (TooManyAddresses as 2), followed by four 32-bit fields;
    // the last one, 0xA1B2C3D4, shows the byte order as D4 C3 B2 A1.
    cases.push_back(
        {"SUBA",
         share::subscription_reply({share::SubscriptionStatus::TooManyAddresses, 7, 30, 256, 0xA1B2C3D4}),
         "SUBA"s + le32(20) + le32(2) + le32(7) + le32(30) + le32(256) + "\xD4\xC3\xB2\xA1"s});
    cases.push_back({"PCHG", share::package_change_notice({"p", 0x0102030405060708}),
                     "PCHG"s + le32(13) + str("p") + "\x08\x07\x06\x05\x04\x03\x02\x01"s});
    cases.push_back({"MWAT", share::message_waiting_notice(), "MWAT\0\0\0\0"s});
    cases.push_back({"BEAT", share::heartbeat_notice(), "BEAT\0\0\0\0"s});
    cases.push_back({"RSYN", share::resync_notice(), "RSYN\0\0\0\0"s});
    cases.push_back({"CLID", share::client_id_request(0x01020304), "CLID"s + le32(4) + "\x04\x03\x02\x01"s});
    // Access.
    cases.push_back({"DENY", share::deny_reply("\x95\xdb"), "DENY"s + le32(6) + str("\x95\xdb")});
    cases.push_back({"LOGN", share::login_request("me", "pw"), "LOGN"s + le32(12) + str("me") + str("pw")});
    // Ok is written as 0; 15 is status 4 + "t0k" 7 + lifetime 4.
    cases.push_back({"TOKN", share::token_reply({share::LoginStatus::Ok, "t0k", 3600}),
                     "TOKN"s + le32(15) + le32(0) + str("t0k") + le32(3600)});
    // A refused login still writes all three fields, with the token as an empty string.
    cases.push_back({"TOKN refused", share::token_reply({share::LoginStatus::TooManyAttempts, "", 0}),
                     "TOKN"s + le32(12) + le32(2) + le32(0) + le32(0)});
    cases.push_back({"AUTH", share::auth_request("t0k"), "AUTH"s + le32(7) + str("t0k")});
    for (const Case& c : cases) EXPECT_EQ(wire(c.chunk), c.bytes) << c.name;
}

TEST(Protocol, NoticeChunksReadBackTheirFields) {
    share::Subscription subscription{1, "\x83\x81", {kAddress, "", "http://b.test/"}};
    // Round trip through bytes; kAddress and the empty address check that non-ASCII bytes and
    // empty strings come back unchanged.
    Chunk subs = parse(wire(share::subscription_request(subscription)));
    EXPECT_EQ(subs.tag(), share::tag::SUBS);
    EXPECT_EQ(share::read_subscription(subs), subscription);

    // A later version appends fields: the fields of version 1 are read, the rest is ignored.
    Chunk later = raw(share::tag::SUBS, le32(2) + str("u") + le32(1) + str("a") + "more fields");
    EXPECT_EQ(share::read_subscription(later), (share::Subscription{2, "u", {"a"}}));

    share::SubscriptionReply reply{share::SubscriptionStatus::ServerFull, 0xFFFFFFFF, 1, 4, 99};
    Chunk suba = parse(wire(share::subscription_reply(reply)));
    EXPECT_EQ(share::read_subscription_reply(suba), reply);

    share::PackageChange change{kAddress, -1};
    Chunk pchg = parse(wire(share::package_change_notice(change)));
    EXPECT_EQ(share::read_package_change(pchg), change);

    // The server's way of writing a PCHG gives the builder's bytes.
    std::string appended = "before";
    // The server appends to a buffer that already holds bytes; the earlier bytes must stay as they
    // are and the new ones must match the builder exactly.
    share::append_package_change_notice(appended, kAddress, -7);
    EXPECT_EQ(appended, "before" + wire(share::package_change_notice({kAddress, -7})));

    Chunk clid = parse(wire(share::client_id_request(0xFEDCBA98)));
    EXPECT_EQ(share::read_client_id(clid), 0xFEDCBA98u);
}

TEST(Protocol, AccessChunksReadBackTheirFields) {
    Chunk deny = parse(wire(share::deny_reply("\x95\xdb\x8c\xec")));
    EXPECT_EQ(share::read_deny_reply(deny), "\x95\xdb\x8c\xec");
    // User and password bytes come back unchanged, whatever their encoding.
    Chunk login = parse(wire(share::login_request("\x83\x81", "p\xc3\xa4ss")));
    share::Login l = share::read_login(login);
    EXPECT_EQ(l.user, "\x83\x81");
    EXPECT_EQ(l.password, "p\xc3\xa4ss");
    Chunk token = parse(wire(share::token_reply({share::LoginStatus::Ok, std::string(64, 'f'), 86400})));
    share::LoginAnswer answer = share::read_token_reply(token);
    EXPECT_EQ(answer.status, share::LoginStatus::Ok);
    EXPECT_EQ(answer.token, std::string(64, 'f'));
    EXPECT_EQ(answer.lifetime, 86400u);
    // A status this reader does not know is read as it is.
    Chunk later = raw(share::tag::TOKN, le32(7) + le32(0) + le32(0));
    // The value is cast back to check the raw number, since the enum names no status 7.
    EXPECT_EQ(static_cast<std::uint32_t>(share::read_token_reply(later).status), 7u);
    Chunk auth = parse(wire(share::auth_request("abc")));
    EXPECT_EQ(share::read_auth(auth), "abc");
}

TEST(Protocol, RequestsReadBackTheirFields) {
    Chunk query = parse(wire(share::address_query_request({kAddress, 1700000000, true})));
    EXPECT_EQ(query.tag(), share::tag::QURL);
    share::AddressQuery q = share::read_address_query(query);
    EXPECT_EQ(q.address, kAddress);
    EXPECT_EQ(q.reference_time, 1700000000);
    EXPECT_TRUE(q.has_objects);

    // The three builders share one layout, a single string, so one reader serves all of them.
    for (auto build :
         {share::package_fetch_request, share::package_delete_request, share::message_poll_request}) {
        Chunk request = parse(wire(build(kAddress)));
        EXPECT_EQ(share::read_text_request(request), kAddress);
    }

    Chunk send = parse(wire(share::message_send_request({"\x82\xa0", "bob", "hello"})));
    share::InstantMessage m = share::read_message_send(send);
    EXPECT_EQ(m, (share::InstantMessage{"\x82\xa0", "bob", "hello"}));

    share::SearchQuery days{share::kSearchDays, 1699999200, 30, ""};
    Chunk search = parse(wire(share::search_request(days)));
    share::SearchQuery back = share::read_search(search);
    EXPECT_EQ(back.mode, share::kSearchDays);
    EXPECT_EQ(back.time, 1699999200);
    EXPECT_EQ(back.days, 30u);
    // The built payload is 17 bytes; the reader takes 16 and leaves the newline.
    EXPECT_EQ(search.payload().remaining(), 1u) << "the newline is left unread";

    share::SearchQuery text{share::kSearchText, 0, 0, "Example"};
    search = parse(wire(share::search_request(text)));
    EXPECT_EQ(share::read_search(search).text, "Example");

    // Flags and count at their largest values must both come back unchanged.
    share::SearchQuery memo_text{share::kSearchMemoText, 0, 0, "\x8b\x63\x8e\x96", 0xFFFFFFFE, 0xFFFFFFFF};
    search = parse(wire(share::search_request(memo_text)));
    back = share::read_search(search);
    EXPECT_EQ(back.mode, share::kSearchMemoText);
    EXPECT_EQ(back.text, "\x8b\x63\x8e\x96");
    EXPECT_EQ(back.flags, 0xFFFFFFFEu) << "unknown flags are kept for the server to ignore";
    EXPECT_EQ(back.max_results, 0xFFFFFFFFu) << "the server, not the reader, caps the count";

    // An unknown mode carries nothing more and reads nothing more.
    Chunk unknown = raw(share::tag::SURL, le32(9) + "junk");
    EXPECT_EQ(share::read_search(unknown).mode, 9u);
}

TEST(Protocol, RepliesReadBackTheirFields) {
    Chunk found = parse(wire(share::query_reply(true)));
    EXPECT_TRUE(share::read_query_reply(found));
    Chunk not_found = parse(wire(share::query_reply(false)));
    EXPECT_FALSE(share::read_query_reply(not_found));

    // An empty address and a negative time must survive the round trip.
    std::vector<share::SearchEntry> entries = {{kAddress, 1700000000}, {"", -5}};
    Chunk resl = parse(wire(share::search_reply(entries)));
    EXPECT_EQ(share::read_search_reply(resl), entries);

    // The empty name in the middle checks that the count-prefixed list keeps every position.
    std::vector<std::string> names = {"alice", "", "\x83\x81"};
    Chunk usrl = parse(wire(share::user_list_reply(names)));
    EXPECT_EQ(share::read_user_list_reply(usrl), names);

    std::vector<share::InstantMessage> messages = {{"a", "b", "first"}, {"c", "b", "second"}};
    Chunk rmsg = parse(wire(share::message_list_reply(messages)));
    EXPECT_EQ(share::read_message_list_reply(rmsg), messages);

    // Records are read by position, whatever their tag says.
    Chunk other(tarn::make_tag("XXXX"));
    for (const char* s : {"x", "y", "z"}) tarn::write_string(other.payload(), s);
    // A count of 1 followed by a whole record whose tag is XXXX instead of MSGN.
    Chunk odd = raw(share::tag::RMSG, le32(1) + wire(other));
    EXPECT_EQ(share::read_message_list_reply(odd), (std::vector<share::InstantMessage>{{"x", "y", "z"}}));
}

TEST(Protocol, PackageTravelsAsItsPackChunk) {
    memo::MemoPackage package;
    package.address = kAddress;
    package.time = 1700000000;
    package.add_object(memo::MemoPackage::create_object(memo::kStroke));
    // The package's own PACK chunk bytes serve as the reference every carrier is held to.
    tarn::MemoryStream written;
    package.write(written);
    std::string pack_bytes(written.bytes());

    // Carriers built from a package and from an already parsed PACK chunk must embed the same
    // bytes.
    std::vector<Chunk> carriers;
    carriers.push_back(share::package_reply(package));
    carriers.push_back(share::package_commit_request(package));
    carriers.push_back(share::package_reply(parse(pack_bytes)));
    carriers.push_back(share::package_commit_request(parse(pack_bytes)));
    for (Chunk& built : carriers) {
        Chunk carrier = parse(wire(built));
        // The carrier's payload is exactly the PACK chunk; nothing is added around it.
        EXPECT_EQ(payload_of(carrier), pack_bytes);
        memo::MemoPackage got;
        ASSERT_TRUE(share::read_package(carrier, got));
        EXPECT_EQ(got.address, kAddress);
        EXPECT_EQ(got.time, 1700000000);
        EXPECT_EQ(got.object_count(), 1u);
        // A fresh parse gives read_package_chunk an unread payload, apart from what read_package
        // consumed.
        Chunk again = parse(wire(built));
        Chunk chunk;
        ASSERT_TRUE(share::read_package_chunk(again, chunk));
        EXPECT_EQ(wire(chunk), pack_bytes);
    }

    // A PACK chunk whose only content is a THUM chunk holding bytes that are not a PNG.
    Chunk bad_picture(share::tag::PACK);
    tarn::write_chunk(bad_picture.payload(), raw(tarn::make_tag("THUM"), "not a PNG"));
    struct Bad {
        const char* name;
        std::string payload;
    };
    // Each case fails at a different point: no bytes at all, a header shorter than 8 bytes, a
    // payload one byte short, a length of 1000 with three bytes, and a tag other than PACK.
    for (const Bad& bad : std::vector<Bad>{{"empty", ""},
                                           {"cut header", pack_bytes.substr(0, 6)},
                                           {"cut payload", pack_bytes.substr(0, pack_bytes.size() - 1)},
                                           {"lying length", "PACK"s + le32(1000) + "abc"},
                                           {"not a package", "THUM"s + le32(0)}}) {
        Chunk carrier = raw(share::tag::AMEM, bad.payload);
        memo::MemoPackage got;
        EXPECT_FALSE(share::read_package(carrier, got)) << bad.name;
        Chunk again = raw(share::tag::AMEM, bad.payload);
        Chunk chunk;
        EXPECT_FALSE(share::read_package_chunk(again, chunk)) << bad.name;
    }
    Chunk carrier = raw(share::tag::CMEM, wire(bad_picture));
    memo::MemoPackage got;
    EXPECT_TRUE(share::read_package(carrier, got)) << "pictures are not decoded on the way";
    EXPECT_TRUE(got.thumbnail.empty()) << "a thumbnail that is no PNG is dropped";
}

// Every payload cut short of its last field is rejected, never read past its end.
TEST(Protocol, EveryTruncatedPayloadIsMalformed) {
    struct Case {
        const char* name;
        Chunk whole;
        std::size_t needed;  // payload bytes the reader takes
        std::function<void(Chunk&)> read;
    };
    std::vector<Case> cases;
    // 17 is "addr" 8 + time 8 + flag 1.
    cases.push_back({"QURL", share::address_query_request({"addr", 7, true}), 17,
                     [](Chunk& c) { share::read_address_query(c); }});
    cases.push_back(
        {"GMEM", share::package_fetch_request("addr"), 8, [](Chunk& c) { share::read_text_request(c); }});
    // The trailing newline of a day search is not needed by the reader.
    cases.push_back({"SURL days", share::search_request({share::kSearchDays, 1, 3, ""}), 16,
                     [](Chunk& c) { share::read_search(c); }});
    cases.push_back({"SURL text", share::search_request({share::kSearchText, 0, 0, "abc"}), 11,
                     [](Chunk& c) { share::read_search(c); }});
    // 19 is mode 4 + "abc" 7 + flags 4 + count 4.
    cases.push_back({"SURL memo text", share::search_request({share::kSearchMemoText, 0, 0, "abc", 1, 20}), 19,
                     [](Chunk& c) { share::read_search(c); }});
    cases.push_back({"IMSG", share::message_send_request({"a", "bb", "ccc"}), 18,
                     [](Chunk& c) { share::read_message_send(c); }});
    cases.push_back({"RURL", share::query_reply(true), 1, [](Chunk& c) { share::read_query_reply(c); }});
    // 30 is count 4 + two entries of string 5 + time 8.
    cases.push_back({"RESL", share::search_reply({{"p", 1}, {"q", 2}}), 30,
                     [](Chunk& c) { share::read_search_reply(c); }});
    cases.push_back({"USRL", share::user_list_reply({"ann", "bo"}), 17,
                     [](Chunk& c) { share::read_user_list_reply(c); }});
    // 50 is count 4 + two records, each header 8 + three strings of 5.
    cases.push_back({"RMSG", share::message_list_reply({{"a", "b", "c"}, {"d", "e", "f"}}), 50,
                     [](Chunk& c) { share::read_message_list_reply(c); }});
    // 25 is version 4 + "me" 6 + count 4 + "ab" 6 + "c" 5.
    cases.push_back({"SUBS", share::subscription_request({1, "me", {"ab", "c"}}), 25,
                     [](Chunk& c) { share::read_subscription(c); }});
    cases.push_back({"SUBA", share::subscription_reply({share::SubscriptionStatus::Subscribed, 1, 2, 3, 4}),
                     20, [](Chunk& c) { share::read_subscription_reply(c); }});
    cases.push_back({"PCHG", share::package_change_notice({"abc", 5}), 15,
                     [](Chunk& c) { share::read_package_change(c); }});
    cases.push_back({"CLID", share::client_id_request(9), 4, [](Chunk& c) { share::read_client_id(c); }});
    cases.push_back({"DENY", share::deny_reply("no"), 6, [](Chunk& c) { share::read_deny_reply(c); }});
    // 14 is "me" 6 + "pass" 8.
    cases.push_back({"LOGN", share::login_request("me", "pass"), 14, [](Chunk& c) { share::read_login(c); }});
    cases.push_back({"TOKN", share::token_reply({share::LoginStatus::Ok, "tok", 60}), 15,
                     [](Chunk& c) { share::read_token_reply(c); }});
    cases.push_back({"AUTH", share::auth_request("tok"), 7, [](Chunk& c) { share::read_auth(c); }});
    for (Case& c : cases) {
        std::string payload = payload_of(c.whole);
        ASSERT_GE(payload.size(), c.needed) << c.name;
        // Exactly the needed bytes must read without throwing, which shows the needed count is not
        // too high.
        Chunk enough = raw(c.whole.tag(), payload.substr(0, c.needed));
        EXPECT_NO_THROW(c.read(enough)) << c.name;
        // Each shorter prefix, including the empty one, must throw with that exact message; a read
        // that returns is reported with its cut length.
        for (std::size_t cut = 0; cut < c.needed; ++cut) {
            Chunk truncated = raw(c.whole.tag(), payload.substr(0, cut));
            try {
                c.read(truncated);
                ADD_FAILURE() << c.name << " cut to " << cut << " bytes was accepted";
            } catch (const tarn::IOException& e) {
                EXPECT_STREQ(e.what(), "malformed payload") << c.name << " cut to " << cut;
            }
        }
    }
}

// Each payload declares a count or length larger than the bytes it carries, and the reader must
// throw an IOException.
TEST(Protocol, CountsAndLengthsBeyondThePayloadAreRejected) {
    struct Case {
        const char* name;
        std::uint32_t tag;
        std::string payload;
        std::function<void(Chunk&)> read;
    };
    auto users = [](Chunk& c) { share::read_user_list_reply(c); };
    auto results = [](Chunk& c) { share::read_search_reply(c); };
    auto messages = [](Chunk& c) { share::read_message_list_reply(c); };
    // In the last case the first record's length of 10 covers only "a" and "b" (5 bytes each), so
    // the length prefix of its third string lies outside the record and must not be read from
    // there.
    std::vector<Case> cases = {
        {"huge user count", share::tag::USRL, le32(0xFFFFFFFF) + str("a"), users},
        {"huge address count", share::tag::SUBS, le32(1) + str("u") + le32(0x40000000) + str("a"),
         [](Chunk& c) { share::read_subscription(c); }},
        {"address longer than payload", share::tag::PCHG, le32(0xFFFFFFF0) + le64(0),
         [](Chunk& c) { share::read_package_change(c); }},
        {"huge result count", share::tag::RESL, le32(0x40000000), results},
        {"huge message count", share::tag::RMSG, le32(0x7FFFFFFF) + "MSGN" + le32(0), messages},
        {"string longer than payload", share::tag::USRL, le32(1) + le32(0xFFFFFFF0) + "abc", users},
        {"record longer than payload", share::tag::RMSG, le32(1) + "MSGN" + le32(500) + str("a"), messages},
        // The third string would run past its own record into the next one.
        {"string past its record", share::tag::RMSG,
         le32(2) + "MSGN" + le32(10) + str("a") + str("b") + le32(9) + "MSGN" + le32(12) + str("x") +
             str("y") + str("z"),
         messages},
    };
    for (Case& c : cases) {
        Chunk chunk = raw(c.tag, c.payload);
        EXPECT_THROW(c.read(chunk), tarn::IOException) << c.name;
    }
}
