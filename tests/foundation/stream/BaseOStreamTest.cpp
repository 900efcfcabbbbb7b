/*
 * Tests the output stream base class through RecordingStream, whose write_raw keeps each call as a
 * separate string and can be told to refuse. Text mode writes values with no separators, binary
 * mode writes little-endian fixed widths, and a buffered stream holds small writes until flush and
 * never holds more than 511 bytes. A refused write raises an IOException that names the operation,
 * sets the fail flag and leaves the buffer empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/stream/Chunk.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"

namespace {

// Records each call of the sink so that buffering can be seen; fails on request.
class RecordingStream : public tarn::BaseOStream {
public:
    // The base constructor takes the text flag before the buffered flag, the reverse of this
    // constructor's order.
    explicit RecordingStream(bool buffered, bool text = false) : BaseOStream(text, buffered) {}
    std::vector<std::string> writes;
    bool refuse = false;

    std::string all() const {
        std::string s;
        for (auto& w : writes) s += w;
        return s;
    }

protected:
    // Returning false tells the base that the sink failed; the base then raises its write error.
    bool write_raw(const char* bytes, std::size_t count) override {
        if (refuse) return false;
        writes.emplace_back(bytes, count);
        return true;
    }
};

}  // namespace

TEST(BaseOStreamText, WritesValuesWithoutSeparators) {
    RecordingStream out(false, true);
    out << std::int32_t{12} << std::int32_t{34} << " " << true << static_cast<unsigned char>(0xAB) << 'z'
        << 0.5f << " " << 1.25 << " " << std::uint32_t{4000000000u} << " " << std::int64_t{-5};
    // true is written as 1, the unsigned char 0xAB as the hex digits "ab", and the float and the
    // double with six decimals.
    EXPECT_EQ(out.all(), "1234 1abz0.500000 1.250000 4000000000 -5");
}

TEST(BaseOStreamText, HugeDoubleIsWrittenWhole) {
    RecordingStream out(false, true);
    out << 1e300;
    // 1e300 is written as 301 integer digits, a point and six decimals, 308 characters in all.
    EXPECT_EQ(out.all().size(), 301u + 7u);
}

TEST(BaseOStreamBinary, WritesLittleEndianBytes) {
    tarn::MemoryStream out;
    out << std::uint32_t{0x01020304} << std::int64_t{-2} << true << 'A' << 1.0f;
    // -2 becomes eight bytes with the low byte first, and true becomes a single byte 1.
    EXPECT_EQ(out.bytes(), std::string("\x04\x03\x02\x01\xfe\xff\xff\xff\xff\xff\xff\xff\x01"
                                       "A\x00\x00\x80\x3f",
                                       18));
}

TEST(BaseOStreamBuffered, HoldsSmallWritesUntilFlush) {
    RecordingStream out(true);
    out.write("abc", 3);
    out.put_text("def");
    EXPECT_TRUE(out.writes.empty());
    EXPECT_EQ(out.buffered_count(), 6u);
    out.flush();
    ASSERT_EQ(out.writes.size(), 1u);
    EXPECT_EQ(out.writes[0], "abcdef");
    out.flush();
    EXPECT_EQ(out.writes.size(), 1u) << "an empty buffer is not passed on";
}

TEST(BaseOStreamBuffered, NothingFromNoAddressIsNotPassedOn) {
    for (bool buffered : {false, true}) {
        RecordingStream out(buffered);
        // A null pointer with a zero count succeeds and never reaches write_raw, whether buffered
        // or not.
        EXPECT_TRUE(out.write(nullptr, 0));
        out.flush();
        EXPECT_TRUE(out.writes.empty()) << buffered;
    }
    tarn::Chunk empty(tarn::make_tag("NONE"));
    tarn::MemoryStream out;
    tarn::write_chunk(out, empty);
    // An empty chunk still writes its tag and a zero length.
    EXPECT_EQ(out.bytes(), std::string("NONE\0\0\0\0", 8));
}

TEST(BaseOStreamBuffered, LargeWritesKeepOrderAndNeverHoldMoreThan511) {
    // Sizes around 511 and 512, and one far past them, each follow a 2-byte write, so the bytes
    // must reach the sink in order whether they were held or passed straight on.
    for (std::size_t size : {510u, 511u, 512u, 513u, 3000u}) {
        RecordingStream out(true);
        std::string big(size, 'x');
        for (std::size_t i = 0; i < size; ++i) big[i] = static_cast<char>('a' + i % 26);
        out.write("12", 2);
        out.write(big.data(), big.size());
        EXPECT_LE(out.buffered_count(), 511u) << size;
        out.flush();
        EXPECT_EQ(out.all(), "12" + big) << size;
    }
}

TEST(BaseOStreamErrors, FailingSinkRaisesTheOperationText) {
    struct Case {
        const char* expected;
        bool buffered;
        void (*run)(RecordingStream&);
    };
    // The buffered cases fail only once bytes reach the sink: the 600-byte write goes straight
    // through and fails in write, while the 1-byte write is held and fails at flush, whose text
    // has a space.
    const Case cases[] = {
        {"write error(write)", false, [](RecordingStream& s) { s.write("a", 1); }},
        {"write error(textout)", false, [](RecordingStream& s) { s.put_text("a"); }},
        {"write error(write)", true, [](RecordingStream& s) { std::string b(600, 'a'); s.write(b.data(), b.size()); }},
        {"write error (flush)", true, [](RecordingStream& s) { s.write("a", 1); s.flush(); }},
    };
    for (const Case& c : cases) {
        RecordingStream out(c.buffered);
        out.refuse = true;
        try {
            c.run(out);
            ADD_FAILURE() << "expected " << c.expected;
        } catch (const tarn::IOException& e) {
            EXPECT_STREQ(e.what(), c.expected);
            EXPECT_TRUE(out.fail());
            // After any failure the buffer is empty, so refused bytes are not sent a second time.
            EXPECT_EQ(out.buffered_count(), 0u);
        }
    }
}

TEST(BaseIOStream, ErrorThroughOneHalfFailsBoth) {
    tarn::MemoryStream s;
    EXPECT_FALSE(s.fail());
    tarn::BaseOStream& out = s;
    // A MemoryStream is both input and output; an error raised through its output half sets the
    // fail flag of the whole stream, and reset clears it.
    EXPECT_THROW(out.error("boom"), tarn::IOException);
    EXPECT_TRUE(s.fail());
    s.reset();
    EXPECT_FALSE(s.fail());
}
