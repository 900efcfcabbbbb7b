/*
 * Checks the BMP codec in both directions. Fixture images are encoded at each depth and decoded
 * back, and hand-built files test how palettes, bit fields and row order are read. A list of
 * damaged or misleading files must each be refused. BmpFile assembles those files with
 * little-endian put16/put32 at fixed header offsets, appends masks, palette and pixel rows, then
 * patches in the pixel offset and the total size. Decoding goes from a MemoryStream through
 * BmpCodec::decode, and encoding goes through write_image into a MemoryStream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/BmpCodec.h"
#include "foundation/image/ImageIO.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "image/ImageFixtures.h"

namespace tarn {
namespace {

using image_fixtures::bytes_of;
using image_fixtures::gradient;
using image_fixtures::max_difference;
using image_fixtures::pixel_of;
using Pixel = std::vector<std::uint8_t>;

// Stores the low byte first, as BMP headers do, and drops any bits above 16; `s` must already hold
// bytes at `at` and `at + 1`.
void put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 40 becomes the bytes 28 00 00 00 in hex.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}
// Each byte is widened through unsigned char so a byte of 0x80 or more cannot sign-extend, and the
// top byte is shifted as uint32_t so setting bit 31 is well defined.
std::uint32_t get32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at]) |
                                      static_cast<unsigned char>(s[at + 1]) << 8 |
                                      static_cast<unsigned char>(s[at + 2]) << 16) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// A bitmap as other programs write it: headers, the palette or masks, then `pixels`
// (stored rows, already padded).
struct BmpFile {
    // The defaults describe a 1x1, 24-bit, uncompressed picture, and each test changes only what
    // it needs.
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint32_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t colors_used = 0;
    std::vector<Pixel> palette;        // B, G, R entries
    std::vector<std::uint32_t> masks;  // written after the 40-byte header
    std::string pixels;

    std::string bytes() const {
        // Fourteen bytes of file header plus forty of info header; zero-filling leaves every field
        // not written below as 0.
        std::string s(54, '\0');
        s[0] = 'B';
        s[1] = 'M';
        put32(s, 14, 40);
        put32(s, 18, static_cast<std::uint32_t>(width));
        // Cast to unsigned, a negative height keeps its two's-complement bits, so -2 is stored as
        // FFFFFFFE.
        put32(s, 22, static_cast<std::uint32_t>(height));
        put16(s, 26, 1);
        put16(s, 28, bits);
        put32(s, 30, compression);
        put32(s, 46, colors_used);
        // Masks are appended right after the 54 header bytes whenever any are given, whatever the
        // compression field says.
        for (std::uint32_t mask : masks) {
            s.resize(s.size() + 4);
            put32(s, s.size() - 4, mask);
        }
        // Every palette entry takes four bytes, and the fourth is always written as 0 whatever
        // entry[3] holds.
        for (const Pixel& entry : palette)
            s += std::string{static_cast<char>(entry[0]), static_cast<char>(entry[1]),
                             static_cast<char>(entry[2]), '\0'};
        // The pixel offset is whatever has been written so far; with a 16-entry palette and no
        // masks it is 54 + 16 * 4 = 118.
        put32(s, 10, static_cast<std::uint32_t>(s.size()));
        s += pixels;
        // The file size can only be known once the pixel rows are appended, so it is written last.
        put32(s, 2, static_cast<std::uint32_t>(s.size()));
        return s;
    }
};

// The codec fills `image`, and the result is decode's own success flag.
bool decode_bmp(const std::string& bytes, RasterImage& image) {
    MemoryStream in(bytes);
    BmpCodec codec(image);
    return codec.decode(in);
}

std::string encode_bmp(const RasterImage& image, int bits) {
    // The codec is built over a non-const image, so the const input is copied first.
    RasterImage source = image;
    BmpCodec codec(source, bits);
    MemoryStream out;
    write_image(out, codec);
    return std::string(out.bytes());
}

// Entry i holds B = i*16, G = 255 - i*8, R = i*3, so no two entries match; index 15 gives 240,
// 135, 45.
std::vector<Pixel> sixteen_colours() {
    std::vector<Pixel> palette;
    for (int i = 0; i < 16; ++i) {
        palette.push_back({static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 8),
                           static_cast<std::uint8_t>(i * 3), 0});
    }
    return palette;
}

TEST(BmpCodecTest, RoundTripsForEveryWritableDepth) {
    // A 24-bit row of 13 pixels is 39 bytes, padded to 40.
    const RasterImage opaque = gradient(13, 7, true);  // 13 wide: every depth needs row padding
    RasterImage decoded;
    ASSERT_TRUE(decode_bmp(encode_bmp(opaque, 24), decoded));
    EXPECT_EQ(bytes_of(decoded), bytes_of(opaque));
    ASSERT_TRUE(decode_bmp(encode_bmp(opaque, 8), decoded));  // 91 colours fit the palette
    EXPECT_EQ(bytes_of(decoded), bytes_of(opaque));
    ASSERT_TRUE(decode_bmp(encode_bmp(opaque, 16), decoded));
    // Sixteen bits keep fewer bits per channel than the source, so only a bounded difference is
    // required.
    EXPECT_LE(max_difference(decoded, opaque), 7);

    const RasterImage translucent = gradient(13, 7);
    // Only the 32-bit depth is given the translucent picture, since it is the depth expected to
    // keep alpha unchanged.
    ASSERT_TRUE(decode_bmp(encode_bmp(translucent, 32), decoded));
    EXPECT_EQ(bytes_of(decoded), bytes_of(translucent));

    RasterImage source = opaque;
    // Depths 1 and 4 can be read (see below) but not written; 12 and 0 are refused as well.
    for (int bits : {1, 4, 12, 0}) {
        BmpCodec codec(source, bits);
        MemoryStream out;
        EXPECT_FALSE(codec.encode(out)) << bits;
    }
}

TEST(BmpCodecTest, WritesTheHeaderFields) {
    const std::string file = encode_bmp(gradient(5, 3, true), 24);
    // Five pixels of three bytes make 15 bytes, and rows are padded to a multiple of four.
    const std::uint32_t row = 16;  // 15 bytes padded to 16
    ASSERT_EQ(file.size(), 54 + row * 3);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(get32(file, 2), file.size());
    EXPECT_EQ(get32(file, 10), 54u);
    EXPECT_EQ(get32(file, 14), 40u);
    EXPECT_EQ(get32(file, 18), 5u);
    EXPECT_EQ(get32(file, 22), 3u);
    // Planes (1) sit in the low 16 bits and the bit count (24) in the high 16, read here as one
    // word.
    EXPECT_EQ(get32(file, 26), 1u | 24u << 16);
    EXPECT_EQ(get32(file, 30), 0u);
    EXPECT_EQ(get32(file, 38), 2834u);
    EXPECT_EQ(get32(file, 42), 2834u);

    // Eight bits: the palette lies between the headers and the pixels and is counted.
    const std::string indexed = encode_bmp(gradient(5, 3, true), 8);
    // The palette takes the full 256 entries of four bytes, although this picture has far fewer
    // colours.
    EXPECT_EQ(get32(indexed, 10), 54u + 1024u);
    EXPECT_EQ(get32(indexed, 2), indexed.size());
    // An 8-bit row of 5 bytes pads to 8.
    EXPECT_EQ(indexed.size(), 54u + 1024u + 8u * 3u);
}

TEST(BmpCodecTest, ReadsPaletteDepthsFromTheirPalettes) {
    // 4 x 2, stored bottom row first; indices top row 1 2 3 15, bottom row 0 4 8 12.
    struct Case {
        std::uint32_t bits;
        std::string pixels;
    };
    // At 8 bits each byte is an index, bottom row first; at 4 bits the high nibble is the left
    // pixel, so 04 8C reads as 0 4 8 12, and each row is padded to four bytes.
    const Case cases[] = {
        {8, std::string("\x00\x04\x08\x0C\x01\x02\x03\x0F", 8)},
        {4, std::string("\x04\x8C\x00\x00\x12\x3F\x00\x00", 8)},
    };
    const std::vector<Pixel> palette = sixteen_colours();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BmpFile file;
        file.width = 4;
        file.height = 2;
        file.bits = c.bits;
        file.colors_used = 16;
        file.palette = palette;
        file.pixels = c.pixels;
        RasterImage decoded;
        ASSERT_TRUE(decode_bmp(file.bytes(), decoded));
        const int top[] = {1, 2, 3, 15};
        const int bottom[] = {0, 4, 8, 12};
        for (std::int32_t x = 0; x < 4; ++x) {
            Pixel expected = palette[static_cast<std::size_t>(top[x])];
            // Decoded pixels are opaque whatever the palette's fourth byte holds.
            expected[3] = 255;
            EXPECT_EQ(pixel_of(decoded, x, 0), expected);
            expected = palette[static_cast<std::size_t>(bottom[x])];
            expected[3] = 255;
            EXPECT_EQ(pixel_of(decoded, x, 1), expected);
        }
    }

    BmpFile mono;  // one bit, 2 entries, 9 pixels wide: 2 bytes of bits padded to 4
    mono.width = 9;
    mono.bits = 1;
    mono.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    mono.pixels = std::string("\xA0\x80\x00\x00", 4);  // 1 0 1 0 0 0 0 0 | 1
    RasterImage decoded;
    ASSERT_TRUE(decode_bmp(mono.bytes(), decoded));
    // Index 1 is the white entry, so its first channel is 255.
    EXPECT_EQ(decoded.pixel(0, 0)[0], 255);
    EXPECT_EQ(decoded.pixel(1, 0)[0], 0);
    EXPECT_EQ(decoded.pixel(2, 0)[0], 255);
    EXPECT_EQ(decoded.pixel(8, 0)[0], 255);
}

TEST(BmpCodecTest, ReadsBitFieldsTopDownRowsAndUnusedAlpha) {
    BmpFile fields;  // 16 bits 5-6-5, stored top row first (negative height)
    fields.width = 2;
    fields.height = -2;
    fields.bits = 16;
    fields.compression = 3;
    fields.masks = {0xF800, 0x07E0, 0x001F};
    // Each 16-bit word is little-endian: the bytes 00 F8 form 0xF800, which fills the red mask, so
    // it decodes as B, G, R, A = 0, 0, 255, 255.
    fields.pixels = std::string(
        "\x00\xF8\x1F\x00"
        "\xE0\x07\x00\x00",
        8);  // red, blue | green, black
    RasterImage decoded;
    ASSERT_TRUE(decode_bmp(fields.bytes(), decoded));
    EXPECT_EQ(pixel_of(decoded, 0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel_of(decoded, 1, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel_of(decoded, 0, 1), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixel_of(decoded, 1, 1), (Pixel{0, 0, 0, 255}));

    BmpFile plain32;  // most writers leave the fourth byte 0: that is not transparency
    plain32.width = 2;
    plain32.bits = 32;
    plain32.pixels = std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
    ASSERT_TRUE(decode_bmp(plain32.bytes(), decoded));
    // Because every fourth byte in the picture is 0, the decoder keeps all pixels opaque rather
    // than transparent.
    EXPECT_EQ(pixel_of(decoded, 1, 0), (Pixel{4, 5, 6, 255}));
}

TEST(BmpCodecTest, RejectsForeignAndLyingFiles) {
    BmpFile base;
    base.width = 4;
    base.height = 4;
    // Four pixels of three bytes make 12 bytes per row with no padding, for four rows.
    base.pixels = std::string(12 * 4, '\x40');
    RasterImage decoded;
    // The unchanged file must decode, so each case below fails only because of its one change.
    ASSERT_TRUE(decode_bmp(base.bytes(), decoded));

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    std::string not_bm = base.bytes();
    not_bm[0] = 'X';
    cases.push_back({"no BM", not_bm});
    std::string core = base.bytes();
    put32(core, 14, 12);
    cases.push_back({"old 12-byte header", core});
    BmpFile f = base;
    f.width = 0;
    cases.push_back({"zero width", f.bytes()});
    f = base;
    f.width = -4;
    cases.push_back({"negative width", f.bytes()});
    f = base;
    f.width = 50000;
    f.height = 50000;
    // The header claims 2.5 billion pixels while only 48 bytes of pixels follow.
    cases.push_back({"gigapixel claim", f.bytes()});
    f = base;
    f.height = 1000;
    cases.push_back({"more rows than data", f.bytes()});
    f = base;
    f.bits = 8;
    f.colors_used = 1000;
    cases.push_back({"palette larger than 256", f.bytes()});
    f = base;
    f.bits = 2;
    cases.push_back({"depth 2", f.bytes()});
    f = base;
    f.compression = 1;
    cases.push_back({"run-length compressed", f.bytes()});
    std::string far = base.bytes();
    // The offset points far beyond a file only a few dozen bytes long.
    put32(far, 10, 0x7FFFFFF0);
    cases.push_back({"pixel offset past the end", far});
    std::string early = base.bytes();
    put32(early, 10, 20);
    cases.push_back({"pixel offset inside the headers", early});
    const std::string good = base.bytes();
    // Every prefix shorter than the whole file is tried, from empty up to one byte short.
    for (std::size_t length = 0; length < good.size(); ++length)
        cases.push_back({"truncated", good.substr(0, length)});

    for (const Case& c : cases) {
        EXPECT_FALSE(decode_bmp(c.bytes, decoded)) << c.name << " " << c.bytes.size();
    }
    // read_image reports the same failure by throwing IOException, where decode only returns
    // false.
    MemoryStream in(not_bm);
    BmpCodec codec(decoded);
    EXPECT_THROW(read_image(in, codec), IOException);
}

}  // namespace
}  // namespace tarn
