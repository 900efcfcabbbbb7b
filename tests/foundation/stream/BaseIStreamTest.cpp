/*
 * Tests the input stream base class in text and binary mode, through an in-memory stream and
 * through PieceStream, a source that hands out at most a set number of bytes per read_raw call and
 * can report failure once its bytes run out. The text tests cover splitting tokens by delimiter
 * sets, the capacity cut, typed parsing and a token that crosses a refill. The binary tests cover
 * little-endian fixed widths, data that ends early and reads spread over many pieces. The error
 * tests cover the exception text, the fail flag and the length check against the remaining data
 * and the limit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"

using tarn::MemoryStream;

namespace {

// A source that delivers its bytes in the piece sizes it is given, then fails or ends.
class PieceStream : public tarn::BaseIStream {
public:
    PieceStream(std::string bytes, std::size_t piece, bool fail_at_end)
        : bytes_(std::move(bytes)), piece_(piece), fail_at_end_(fail_at_end) {}
    int calls = 0;

protected:
    // Returns a pointer one past the last byte copied, and nullptr to report failure. With piece
    // 3, five bytes left and capacity 4096, the call copies 3 bytes and returns buffer + 3.
    char* read_raw(char* buffer, std::size_t capacity) override {
        ++calls;
        if (at_ == bytes_.size() && fail_at_end_) return nullptr;
        std::size_t n = std::min({capacity, piece_, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return buffer + n;
    }

private:
    std::string bytes_;
    std::size_t piece_;
    bool fail_at_end_;
    std::size_t at_ = 0;
};

// The buffer is prefilled with 'x', so c_str stops at the terminator that get_token writes.
// capacity counts that terminator: capacity 4 yields at most three characters.
std::string next_token(tarn::BaseIStream& in, std::size_t capacity = 1024) {
    std::string buffer(capacity, 'x');
    in.get_token(buffer.data(), capacity);
    return buffer.c_str();
}

}  // namespace

TEST(BaseIStreamText, TokensSkipSpacesTabsAndNewlines) {
    MemoryStream in("  12\t34\n");
    in.set_text_mode(true);
    std::int32_t a = 0, b = 0, c = 77;
    in >> a >> b >> c;
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    EXPECT_EQ(c, 77) << "an empty token leaves the value as it was";
    EXPECT_TRUE(in.eof());
}

TEST(BaseIStreamText, LineDelimiterKeepsCarriageReturn) {
    MemoryStream in("a b\r\nc");
    in.set_text_mode(true);
    in.set_delimiters("\n");
    // With only a newline as delimiter, spaces stay inside the token and the carriage return
    // before the newline is kept.
    EXPECT_EQ(next_token(in), "a b\r");
    EXPECT_EQ(next_token(in), "c");
    // After the last token, a further call gives an empty string.
    EXPECT_EQ(next_token(in), "");
}

TEST(BaseIStreamText, SetWithoutNewlineCutsTokenAtCarriageReturn) {
    MemoryStream in("word\rtail next");
    in.set_text_mode(true);
    in.set_delimiters(" ");
    EXPECT_EQ(next_token(in), "word");
    EXPECT_EQ(next_token(in), "next");

    MemoryStream crlf("12\r\n34\r\n");  // numbers of a CR LF file parse with the default set
    crlf.set_text_mode(true);
    std::int32_t a = 0, b = 0;
    crlf >> a >> b;
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
}

TEST(BaseIStreamText, TokenCutAtCapacityLosesTheNextCharacter) {
    MemoryStream in("abcdefg hij");
    in.set_text_mode(true);
    // Capacity 4 holds "abc" and the terminator; the fourth character 'd' is consumed and dropped,
    // so the next token starts at 'e'.
    EXPECT_EQ(next_token(in, 4), "abc");
    EXPECT_EQ(next_token(in, 4), "efg");
    EXPECT_EQ(next_token(in, 4), "hij");
}

TEST(BaseIStreamText, TypedValuesParseWithTheirFormats) {
    // Each target type picks its parse: bool from 0 or 1, unsigned char from hex digits, char from
    // a single character, and the 64-bit value from a number beyond the 32-bit range.
    MemoryStream in("1 0 ff 2.5 -7 4294967295 x 9000000000");
    in.set_text_mode(true);
    bool t = false, f = true;
    unsigned char hex = 0;
    double d = 0;
    std::int32_t neg = 0;
    std::uint32_t big = 0;
    char c = 0;
    std::int64_t wide = 0;
    in >> t >> f >> hex >> d >> neg >> big >> c >> wide;
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(hex, 0xFF);
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_EQ(neg, -7);
    EXPECT_EQ(big, 4294967295u);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(wide, 9000000000LL);
}

TEST(BaseIStreamText, TokenSpanningRefills) {
    // A token that straddles the 4096-byte buffer boundary arrives whole.
    std::string text(4094, ' ');
    // 4094 spaces and then six digits: the first 4096-byte piece ends after "12", so the number is
    // split across two read_raw calls.
    text += "123456";
    PieceStream in(text, 4096, false);
    in.set_input_text_mode(true);
    std::int32_t v = 0;
    in >> v;
    EXPECT_EQ(v, 123456);
}

TEST(BaseIStreamBinary, ValuesAreLittleEndianOfFileWidths) {
    // The fourteen bytes are read as a 4-byte, an 8-byte and a 1-byte value, then a 1-byte bool.
    MemoryStream in(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x01", 14));
    std::uint32_t a = 0;
    std::int64_t b = 0;
    std::uint8_t c = 0;
    bool d = false;
    in >> a >> b >> c >> d;
    EXPECT_EQ(a, 0x04030201u);
    EXPECT_EQ(b, 0x0c0b0a0908070605LL);
    EXPECT_EQ(c, 0x0d);
    EXPECT_TRUE(d);
}

TEST(BaseIStreamBinary, ValueAtEndOfDataStaysUnchanged) {
    MemoryStream in(std::string("\x05\x00", 2));
    std::uint32_t value = 0xAABBCCDD;
    in >> value;  // only two bytes: partly overwritten, no exception
    EXPECT_EQ(value, 0xAABB0005u);
    std::uint32_t untouched = 42;
    in >> untouched;
    EXPECT_EQ(untouched, 42u);
    EXPECT_TRUE(in.eof());
}

TEST(BaseIStreamBinary, ReadDeliversAcrossPiecesAndLargeCounts) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i * 7);
    // Piece sizes fall below, at and above the 4096-byte buffer, and requests of up to 6000 bytes
    // each span several pieces.
    for (std::size_t piece : {1u, 3u, 4096u, 5000u}) {
        PieceStream in(bytes, piece, false);
        std::string out(bytes.size(), '\0');
        // A short read ends the request: the source reported its end.
        std::size_t got = 0;
        while (got < out.size()) {
            std::size_t n = in.read(out.data() + got, std::min<std::size_t>(6000, out.size() - got));
            if (n == 0) break;
            got += n;
            in.reset();
        }
        EXPECT_EQ(got, bytes.size()) << "piece " << piece;
        EXPECT_EQ(out.substr(0, got), bytes.substr(0, got)) << "piece " << piece;
    }
}

TEST(BaseIStreamBinary, ReadOfZeroBytesTouchesNothing) {
    PieceStream in("abc", 3, true);
    char c = 0;
    EXPECT_EQ(in.read(&c, 0), 0u);
    // calls stays at zero: a zero-byte read returns without asking the source.
    EXPECT_EQ(in.calls, 0);
}

TEST(BaseIStreamErrors, SourceFailureRaisesTheOperationText) {
    // An empty source that fails at its end makes the first read_raw return nullptr.
    PieceStream in("", 1, true);
    char buffer[4];
    try {
        in.read(buffer, 4);
        FAIL() << "expected IOException";
    } catch (const tarn::IOException& e) {
        EXPECT_STREQ(e.what(), "read error(BaseIStream::read)");
    }
    // The failure leaves the fail flag set until reset clears it.
    EXPECT_TRUE(in.fail());
    in.reset();
    EXPECT_FALSE(in.fail());

    // The same failure in text mode is reported under get_token rather than read.
    PieceStream text("", 1, true);
    text.set_input_text_mode(true);
    try {
        std::int32_t v;
        text >> v;
        FAIL() << "expected IOException";
    } catch (const tarn::IOException& e) {
        EXPECT_STREQ(e.what(), "read error(BaseIStream::get_token)");
    }
}

TEST(BaseIStreamErrors, LengthCheckUsesWhatCanFollowAndTheLimit) {
    MemoryStream in("12345678");
    char four[4];
    in.read(four, 4);  // half of it is now consumed, the rest sits in the read buffer
    // remaining counts the unread bytes of the buffer: 8 loaded minus 4 read leaves 4, so 4 passes
    // the length check and 5 is refused.
    EXPECT_EQ(in.remaining(), 4u);
    EXPECT_NO_THROW(in.check_length(4, "too long"));
    EXPECT_THROW(in.check_length(5, "too long"), tarn::IOException);

    PieceStream unknown("abc", 3, false);
    // A PieceStream cannot tell how much follows, so remaining has no value and check_length
    // accepts any size until a limit is set; with the limit at 100, 101 is refused.
    EXPECT_FALSE(unknown.remaining().has_value());
    EXPECT_NO_THROW(unknown.check_length(1u << 30, "too long"));
    unknown.set_length_limit(100);
    EXPECT_THROW(unknown.check_length(101, "too long"), tarn::IOException);
}
