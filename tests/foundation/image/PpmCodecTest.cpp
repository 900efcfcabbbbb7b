/*
 * Tests PpmCodec, which writes binary P6 and reads both P6 and text-grey P2, with comments and
 * maximum values other than 255. Samples are rescaled to 0-255 and stored as BGRA with alpha 255.
 * Other variants, malformed headers, out-of-range values and files shorter than their header
 * claims make decode return false. read_image turns that false into IOException.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/ImageIO.h"
#include "foundation/image/PpmCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "image/ImageFixtures.h"

namespace tarn {
namespace {

using image_fixtures::bytes_of;
using image_fixtures::gradient;
using image_fixtures::pixel_of;
using Pixel = std::vector<std::uint8_t>;

// The literal's bytes, NULs included.
template <std::size_t N>
std::string literal(const char (&text)[N]) {
    // N - 1 drops only the terminating NUL, so embedded zero bytes such as the sixteen-bit samples
    // below stay in the string; a const char* would stop at the first one.
    return std::string(text, N - 1);
}

bool decode_ppm(const std::string& bytes, RasterImage& image) {
    MemoryStream in(bytes);
    PpmCodec codec(image);
    return codec.decode(in);
}

TEST(PpmCodecTest, WritesP6AndReadsItBack) {
    RasterImage source = gradient(6, 4, true);
    PpmCodec writer(source);
    MemoryStream out;
    write_image(out, writer);
    const std::string bytes(out.bytes());
    // The 11-byte header is followed by three bytes per pixel and no alpha: 11 + 6 * 4 * 3 = 83.
    ASSERT_EQ(bytes.substr(0, 11), "P6 6 4 255\n");
    EXPECT_EQ(bytes.size(), 11u + 6 * 4 * 3);
    // Files hold red first while the image stores blue first, so the first data byte matches
    // channel 2.
    EXPECT_EQ(static_cast<unsigned char>(bytes[11]), source.pixel(0, 0)[2]);  // red first

    RasterImage decoded;
    ASSERT_TRUE(decode_ppm(bytes, decoded));
    EXPECT_EQ(bytes_of(decoded), bytes_of(source));
}

TEST(PpmCodecTest, ReadsCommentsTextGreyAndOtherMaximumValues) {
    RasterImage decoded;
    // A comment may follow header tokens on the same line; the six bytes are two red-first pixels,
    // read back into BGRA order as the expected values show.
    ASSERT_TRUE(decode_ppm(literal("P6\n# made by hand\n2 1 # width, height\n255\n\x0A\x14\x1E\x28\x32\x3C"),
                           decoded));
    EXPECT_EQ(pixel_of(decoded, 0, 0), (Pixel{30, 20, 10, 255}));
    EXPECT_EQ(pixel_of(decoded, 1, 0), (Pixel{60, 50, 40, 255}));

    // Samples scale by 255 / 15: 15 becomes 255, 5 becomes 85, 10 becomes 170.
    ASSERT_TRUE(decode_ppm("P2 3 2 15\n0 15 5\n# grey levels\n10 1 15", decoded));
    EXPECT_EQ(pixel_of(decoded, 1, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel_of(decoded, 2, 0), (Pixel{85, 85, 85, 255}));  // rescaled to 0-255
    EXPECT_EQ(pixel_of(decoded, 0, 1), (Pixel{170, 170, 170, 255}));

    // Two bytes per sample, most significant first, when the maximum exceeds 255.
    ASSERT_TRUE(decode_ppm(literal("P6 1 1 65535\n\xFF\xFF\x80\x00\x00\x00"), decoded));
    // Each sample scales from 0-65535: 0xFFFF gives 255, 0x8000 gives 128 and 0 stays 0.
    EXPECT_EQ(pixel_of(decoded, 0, 0), (Pixel{0, 128, 255, 255}));
}

TEST(PpmCodecTest, RejectsOtherVariantsAndBrokenHeaders) {
    const char* bad[] = {
        "P5 2 2 255\n\x01\x02\x03\x04",  // binary grey is not read
        "P3 1 1 255\n1 2 3",             // text RGB is not read
        "Q6 1 1 255\n\x01\x02\x03",
        "P6 1 x 255\n\x01\x02\x03",
        "P6 0 1 255\n",
        "P6 1 1 0\n\x01\x02\x03",
        "P6 1 1 70000\n\x01\x02\x03\x04\x05\x06",
        "P6 99999999999 1 255\n",
        "P6 40000 40000 255\n\x01\x02\x03",  // claims far more than follows
        "P6 2 2 255\n\x01\x02\x03\x04\x05",  // truncated
        "P2 2 2 255\n1 2 3",                 // a sample missing
        "P2 2 1 7\n1 9",                     // a sample above the maximum
        "P6",
        "",
    };
    RasterImage decoded;
    // Each entry is read as a C string up to its terminating NUL.
    for (const char* bytes : bad) EXPECT_FALSE(decode_ppm(bytes, decoded)) << bytes;
    // Binary grey fails to decode, and read_image reports that with an exception.
    MemoryStream in("P5 1 1 255\n\x01");
    PpmCodec codec(decoded);
    EXPECT_THROW(read_image(in, codec), IOException);
}

}  // namespace
}  // namespace tarn
