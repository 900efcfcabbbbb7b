/*
 * Tests chunk framing: a four-byte tag, a four-byte length with the low byte first, then the
 * payload, where a payload is itself a stream that can hold values, strings and nested chunks. The
 * helpers serialize a chunk into a memory stream and list the tags of the subchunks read from a
 * parent. The tests cover round trips, iteration that ends exactly at the payload size, cut
 * headers, lengths larger than the data or than the set limit, and the string format with its
 * four-byte length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/stream/Chunk.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/StringValue.h"

using tarn::Chunk;
using tarn::make_tag;
using tarn::MemoryStream;

namespace {

std::string serialize(const Chunk& chunk) {
    MemoryStream out;
    tarn::write_chunk(out, chunk);
    return std::string(out.bytes());
}

// Collects tags until next_subchunk returns false, which is how both the end of the payload and a
// cut header show.
std::vector<std::string> subchunk_tags(Chunk& parent) {
    std::vector<std::string> tags;
    Chunk sub;
    while (tarn::next_subchunk(parent, sub)) tags.push_back(tarn::tag_text(sub.tag()));
    return tags;
}

}  // namespace

TEST(Chunk, TagBytesAreTheCharactersInOrder) {
    // 'P' is the low byte and 'K' the high one, so a tag written low byte first shows its
    // characters in order.
    EXPECT_EQ(make_tag("PACK"), 0x4B434150u);
    EXPECT_EQ(tarn::tag_text(make_tag("THUM")), "THUM");
}

TEST(Chunk, EmptyPayloadIsTagAndZeroLength) {
    Chunk empty(make_tag("OBJS"));
    std::string bytes = serialize(empty);
    EXPECT_EQ(bytes, std::string("OBJS\0\0\0\0", 8));
    MemoryStream in(bytes);
    Chunk back;
    ASSERT_TRUE(tarn::read_chunk(in, back));
    EXPECT_EQ(back.tag(), make_tag("OBJS"));
    EXPECT_EQ(back.payload().unread(), 0u);
    EXPECT_FALSE(tarn::read_chunk(in, back)) << "nothing follows";
}

TEST(Chunk, NestedRoundTripKeepsValuesAndOrder) {
    Chunk inner(make_tag("INNR"));
    inner.payload() << std::int32_t{-3};
    tarn::write_string(inner.payload(), "\x83\x81\x83\x82");  // Shift_JIS bytes pass untouched
    Chunk outer(make_tag("OUTR"));
    outer.payload() << std::uint32_t{7};
    // The inner chunk follows the 4-byte value in the outer payload, so once the value has been
    // read the subchunk comes next.
    tarn::write_chunk(outer.payload(), inner);

    MemoryStream wire(serialize(outer));
    Chunk back;
    ASSERT_TRUE(tarn::read_chunk(wire, back));
    std::uint32_t seven = 0;
    back.payload() >> seven;
    EXPECT_EQ(seven, 7u);
    Chunk sub;
    ASSERT_TRUE(tarn::next_subchunk(back, sub));
    EXPECT_EQ(sub.tag(), make_tag("INNR"));
    std::int32_t minus = 0;
    std::string text;
    sub.payload() >> minus;
    tarn::read_string(sub.payload(), text);
    EXPECT_EQ(minus, -3);
    EXPECT_EQ(text, "\x83\x81\x83\x82");
    EXPECT_FALSE(tarn::next_subchunk(back, sub));
}

TEST(Chunk, SubchunksEndExactlyAtPayloadSizesAroundTheBuffer) {
    // Payloads of exactly 4096 bytes (and a multiple) iterate to the end and stop there.
    for (std::size_t total : {4096u, 8192u, 4095u, 4097u}) {
        Chunk parent(make_tag("LIST"));
        std::size_t left = total;
        int count = 0;
        while (left > 0) {
            // Each subchunk takes 8 header bytes and a body of up to 1000 bytes; if that would
            // leave 1 to 7 bytes, too few for another header, the body takes them as well. With
            // 1011 bytes left, a body of 1000 would leave 3, so the body becomes 1003.
            std::size_t body = std::min<std::size_t>(left - 8, 1000);
            if (left - 8 - body < 8 && left - 8 - body != 0) body = left - 8;
            Chunk sub(make_tag("ITEM"));
            std::string filler(body, static_cast<char>('a' + count));
            sub.payload().write(filler.data(), filler.size());
            tarn::write_chunk(parent.payload(), sub);
            left -= 8 + body;
            ++count;
        }
        // The payload must total exactly `total` bytes before it is serialized.
        ASSERT_EQ(parent.payload().unread(), total);
        MemoryStream wire(serialize(parent));
        Chunk back;
        ASSERT_TRUE(tarn::read_chunk(wire, back));
        EXPECT_EQ(subchunk_tags(back).size(), static_cast<std::size_t>(count)) << total;
    }
}

TEST(Chunk, CutSubchunkHeaderEndsIteration) {
    Chunk parent(make_tag("LIST"));
    tarn::write_chunk(parent.payload(), Chunk(make_tag("ONE_")));
    parent.payload().write("TWO_\x01", 5);  // a header cut after five bytes
    // ONE_ is listed, and the five trailing bytes end the iteration without an exception.
    EXPECT_EQ(subchunk_tags(parent), std::vector<std::string>{"ONE_"});
}

TEST(Chunk, LengthPastTheDataIsRejectedWithoutReading) {
    for (std::uint32_t claimed : {9u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::string bytes("PACK", 4);
        // The claimed length is written with the low byte first.
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((claimed >> (8 * i)) & 0xFF);
        bytes += "12345678";  // eight bytes follow, fewer than claimed
        MemoryStream in(bytes);
        Chunk back;
        try {
            tarn::read_chunk(in, back);
            ADD_FAILURE() << claimed;
        } catch (const tarn::IOException& e) {
            // Each claim is larger than the eight bytes that follow, so read_chunk raises its
            // length error.
            EXPECT_STREQ(e.what(), "read error(chunk length)");
        }
    }
}

TEST(Chunk, LengthLimitGuardsSourcesOfUnknownSize) {
    // A source that cannot tell what follows (a socket): only the limit stands between a
    // lying header and a huge allocation.
    class Endless : public tarn::BaseIStream {
    protected:
        // Hands out the header and then 'x' bytes without end, always filling the whole capacity,
        // so the stream cannot learn a size from the source.
        char* read_raw(char* buffer, std::size_t capacity) override {
            for (std::size_t i = 0; i < capacity; ++i, ++at_)
                buffer[i] = at_ < 8 ? header_[at_] : 'x';
            return buffer + capacity;
        }

    private:
        const char header_[9] = "TAG_\0\0\0\x40";  // 1 GiB
        std::size_t at_ = 0;
    } in;
    // With a 1024-byte limit, the length claimed in the header is refused.
    in.set_length_limit(1024);
    Chunk back;
    EXPECT_THROW(tarn::read_chunk(in, back), tarn::IOException);
}

TEST(StringValue, EmptyStringIsFourZeroBytes) {
    MemoryStream out;
    tarn::write_string(out, "");
    EXPECT_EQ(out.bytes(), std::string(4, '\0'));
    std::string back = "stale";
    // Reading replaces what back held before, here with the empty value.
    tarn::read_string(out, back);
    EXPECT_EQ(back, "");
}

TEST(StringValue, ValueEndsAtFirstNulAndLyingLengthIsRejected) {
    MemoryStream out;
    tarn::write_string(out, std::string("ab\0cd", 5));
    std::string back;
    tarn::read_string(out, back);
    // Reading gives only the bytes before the first NUL.
    EXPECT_EQ(back, "ab");

    MemoryStream lying(std::string("\xff\xff\xff\x7f" "abc", 7));
    // The length field claims far more than the three bytes after it, so read_string throws.
    EXPECT_THROW(tarn::read_string(lying, back), tarn::IOException);
}

TEST(StringValue, TextModeIsTheBareText) {
    MemoryStream s;
    s.set_text_mode(true);
    tarn::write_string(s, "hello");
    // In text mode the string is written with no length in front of it.
    EXPECT_EQ(s.bytes(), "hello");
    std::string back;
    tarn::read_string(s, back);
    EXPECT_EQ(back, "hello");
}
