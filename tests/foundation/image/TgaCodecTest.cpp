/*
 * Round-trips images through TgaCodec and MemoryStream using the encode_tga and decode_tga
 * helpers. The tests check the header bytes and that rows come back bottom first until
 * flip_vertical, that 24 and 16 bits drop alpha, and that the identification field and colour map
 * are skipped. Other image types and depths, bad sizes and every truncation of a valid file make
 * decode return false, while read_image throws IOException on the same kind of input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/ImageIO.h"
#include "foundation/image/RasterImage.h"
#include "foundation/image/TgaCodec.h"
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

// write_image drives the codec's encoding into the memory stream, whose bytes are returned as a
// string.
std::string encode_tga(const RasterImage& image, int bits) {
    RasterImage source = image;
    TgaCodec codec(source, bits);
    MemoryStream out;
    write_image(out, codec);
    return std::string(out.bytes());
}

// Reports failure as false, unlike read_image, which throws.
bool decode_tga(const std::string& bytes, RasterImage& image) {
    MemoryStream in(bytes);
    TgaCodec codec(image);
    return codec.decode(in);
}

TEST(TgaCodecTest, ComesBackUpsideDownUntilFlipped) {
    const RasterImage original = gradient(5, 4);
    const std::string file = encode_tga(original, 32);
    // An 18-byte header followed by 4 bytes for each of the 20 pixels, uncompressed.
    ASSERT_EQ(file.size(), 18u + 5 * 4 * 4);
    // In the TGA header, byte 2 is the image type (2, uncompressed true colour), bytes 12 and 14
    // the low bytes of width and height, byte 16 the bits per pixel, and byte 17 the descriptor; a
    // descriptor of 0 means bottom-left origin, hence the reversed rows below.
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[12], 5);
    EXPECT_EQ(file[14], 4);
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 0);

    RasterImage decoded;
    ASSERT_TRUE(decode_tga(file, decoded));
    // With four rows, decoded row 0 holds original row 3.
    EXPECT_EQ(pixel_of(decoded, 2, 0), pixel_of(original, 2, 3));
    EXPECT_NE(bytes_of(decoded), bytes_of(original));
    decoded.flip_vertical();
    EXPECT_EQ(bytes_of(decoded), bytes_of(original));
}

TEST(TgaCodecTest, TwentyFourAndSixteenBitsDropAlpha) {
    const RasterImage original = gradient(6, 3);
    const RasterImage opaque = gradient(6, 3, true);
    RasterImage decoded;
    ASSERT_TRUE(decode_tga(encode_tga(original, 24), decoded));
    decoded.flip_vertical();
    // At 24 bits the decoded image equals the opaque gradient exactly.
    EXPECT_EQ(bytes_of(decoded), bytes_of(opaque));
    ASSERT_TRUE(decode_tga(encode_tga(original, 16), decoded));
    decoded.flip_vertical();
    // Sixteen bits keep five bits per channel, so losing the low three bits can shift a value by
    // up to 7.
    EXPECT_LE(max_difference(decoded, opaque), 7);

    RasterImage source = original;
    TgaCodec eight(source, 8);
    MemoryStream out;
    // Eight bits is not an encodable depth, and encode answers false.
    EXPECT_FALSE(eight.encode(out));
}

TEST(TgaCodecTest, StepsOverTheIdentificationFieldAndColourMap) {
    std::string file(18, '\0');
    file[0] = 3;  // three bytes of identification
    file[1] = 1;  // a colour map of two 24-bit entries
    file[5] = 2;
    file[7] = 24;
    file[2] = 2;
    file[12] = 1;
    file[14] = 1;
    file[16] = 24;
    // The decoder has to skip the three identification bytes and the two 3-byte colour map entries
    // (six bytes) before reaching the single 24-bit pixel.
    file += "abc";
    file += std::string(6, '\x77');
    file += std::string("\x01\x02\x03", 3);
    RasterImage decoded;
    ASSERT_TRUE(decode_tga(file, decoded));
    // The pixel's three bytes come back in stored order, with alpha filled in as 255.
    EXPECT_EQ(pixel_of(decoded, 0, 0), (Pixel{1, 2, 3, 255}));
}

TEST(TgaCodecTest, RejectsOtherTypesAndShortFiles) {
    const std::string good = encode_tga(gradient(3, 3), 32);
    std::vector<std::string> bad;
    std::string compressed = good;
    compressed[2] = 10;  // run-length true colour
    bad.push_back(compressed);
    std::string depth = good;
    depth[16] = 8;
    bad.push_back(depth);
    std::string zero = good;
    zero[12] = 0;
    bad.push_back(zero);
    std::string big = good;
    big[12] = big[13] = big[14] = big[15] = '\xFF';  // 65535 x 65535 claimed
    bad.push_back(big);
    // Adds every prefix of a valid file, from empty to one byte short.
    for (std::size_t length = 0; length < good.size(); ++length) bad.push_back(good.substr(0, length));
    RasterImage decoded;
    for (const std::string& bytes : bad) EXPECT_FALSE(decode_tga(bytes, decoded)) << bytes.size();
    MemoryStream in(compressed);
    TgaCodec codec(decoded);
    // The same type-10 file that makes decode return false makes read_image throw.
    EXPECT_THROW(read_image(in, codec), IOException);
}

}  // namespace
}  // namespace tarn
