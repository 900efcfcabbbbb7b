/*
 * Tests PngCodec on files it writes itself and on files libpng writes through make_png, so
 * decoding is checked against an independent writer. The tests cover a lossless round trip with
 * alpha, and opaque RGB output without a gamma chunk that survives repeated trips. They check
 * gamma correction for files that do carry gAMA, conversion of every colour type, depth and
 * interlacing to BGRA, tEXt chunks routed to the debug log, and a transparent colour written as
 * tRNS. They also check rejection of truncated, corrupt, oversized and length-lying files, and of
 * stream failures inside libpng.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/ImageIO.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "image/ImageFixtures.h"
#include "image/PngTestFiles.h"

namespace tarn {
namespace {

using image_fixtures::bytes_of;
using image_fixtures::gradient;
using image_fixtures::make_png;
using image_fixtures::pixel_of;
using image_fixtures::PngRecipe;
using Pixel = std::vector<std::uint8_t>;

// Encodes from a copy because the codec takes a non-const image; alpha chooses between RGBA and
// opaque RGB output, as the tests below check.
std::string encode_png(const RasterImage& image, bool alpha) {
    RasterImage source = image;
    PngCodec codec(source, alpha);
    MemoryStream out;
    write_image(out, codec);
    return std::string(out.bytes());
}

// Decoding always uses the alpha-enabled codec, whatever the file's colour type.
bool decode_png(const std::string& bytes, RasterImage& image) {
    MemoryStream in(bytes);
    PngCodec codec(image, true);
    return codec.decode(in);
}

TEST(PngCodecTest, RoundTripWithAlphaIsLossless) {
    const RasterImage original = gradient(17, 9);
    RasterImage decoded;
    ASSERT_TRUE(decode_png(encode_png(original, true), decoded));
    ASSERT_EQ(decoded.width(), 17);
    ASSERT_EQ(decoded.height(), 9);
    EXPECT_EQ(bytes_of(decoded), bytes_of(original));
}

// Pictures without a gamma chunk (all that we write) come back unchanged, so a photo that
// goes through the server and back many times does not drift lighter.
TEST(PngCodecTest, WithoutAlphaWritesOpaqueRgbAndRepeatedTripsDoNotDrift) {
    RasterImage one(1, 1);
    // Pixels are stored blue, green, red, alpha, so this is red 200, green 128, blue 40, with an
    // alpha of 17 that the opaque encoding must drop.
    std::memcpy(one.pixel(0, 0), Pixel{40, 128, 200, 17}.data(), 4);
    const std::string bytes = encode_png(one, false);
    // Byte 25 follows the 8 signature bytes, the IHDR length and type (4 + 4), width and height (4
    // + 4) and the bit-depth byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), PNG_COLOR_TYPE_RGB);  // IHDR colour type
    EXPECT_EQ(bytes.find("gAMA"), std::string::npos);
    RasterImage decoded;
    ASSERT_TRUE(decode_png(bytes, decoded));
    // The alpha of 17 comes back as 255 because the file holds no alpha.
    EXPECT_EQ(pixel_of(decoded, 0, 0), (Pixel{40, 128, 200, 255}));

    RasterImage picture = gradient(32, 32, true);
    const auto before = bytes_of(picture);
    // Each trip feeds the decoded picture back in as the next source; bytes_of compares every
    // byte, so all five trips together must change nothing.
    for (int trip = 0; trip < 5; ++trip) ASSERT_TRUE(decode_png(encode_png(picture, false), picture));
    EXPECT_EQ(bytes_of(picture), before);
}

TEST(PngCodecTest, FilesWithAGammaChunkAreCorrectedForScreenGamma) {
    PngRecipe recipe;
    recipe.width = 2;
    // Two RGB pixels in one row: grey 128, then red 0, green 64, blue 255.
    recipe.rows = {128, 128, 128, 0, 64, 255};
    recipe.gamma = 1.0;  // linear samples: shown through a 2.2 screen they brighten by 1 / 2.2
    RasterImage decoded;
    ASSERT_TRUE(decode_png(make_png(recipe), decoded));
    // Traced: 128 becomes about 186 and 64 about 136, while 0 and 255 are fixed points of the
    // curve, hence the exact checks on them.
    const auto expected = [](double v) { return 255.0 * std::pow(v / 255.0, 1.0 / 2.2); };
    // Index 2 is red in BGRA storage, and index 1 is green.
    EXPECT_NEAR(decoded.pixel(0, 0)[2], expected(128), 1.0);
    EXPECT_NEAR(decoded.pixel(1, 0)[1], expected(64), 1.0);
    EXPECT_EQ(decoded.pixel(1, 0)[2], 0);
    EXPECT_EQ(decoded.pixel(1, 0)[0], 255);

    recipe.gamma = 1 / 2.2;  // already for the screen: nothing changes
    ASSERT_TRUE(decode_png(make_png(recipe), decoded));
    EXPECT_EQ(pixel_of(decoded, 0, 0), (Pixel{128, 128, 128, 255}));
}

struct LayoutCase {
    const char* name;
    PngRecipe recipe;
    std::vector<Pixel> expected;  // left to right, one row
};

TEST(PngCodecTest, DecodesEveryColourTypeToBgra) {
    PngRecipe palette;
    palette.width = 3;
    palette.color_type = PNG_COLOR_TYPE_PALETTE;
    palette.bit_depth = 4;
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // The tRNS entries cover palette indices 0 and 1 only; index 2 has none and decodes opaque.
    palette.palette_alpha = {255, 0};
    palette.rows = {0x12, 0x00};  // indices 1, 2, 0

    PngRecipe grey2;
    grey2.width = 4;
    grey2.color_type = PNG_COLOR_TYPE_GRAY;
    grey2.bit_depth = 2;
    grey2.rows = {0x1B};  // 0, 1, 2, 3 -> 0, 85, 170, 255

    PngRecipe grey_alpha;
    grey_alpha.width = 2;
    grey_alpha.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Grey 100 with alpha 50, then grey 200 with alpha 255.
    grey_alpha.rows = {100, 50, 200, 255};

    PngRecipe rgba16;
    rgba16.width = 1;
    rgba16.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba16.bit_depth = 16;
    // Sixteen-bit samples are big-endian. The expected BGRA (0xFF, 0xAB, 0x12, 0x80) means the
    // decoder keeps each sample's high byte: red 0x1234 gives 0x12 and alpha 0x8001 gives 0x80.
    rgba16.rows = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0x80, 0x01};

    PngRecipe interlaced;
    // A single nine-pixel row is still split over several Adam7 passes, so the decoder must put
    // its columns back in order.
    interlaced.width = 9;
    interlaced.interlaced = true;
    for (std::uint8_t x = 0; x < 9; ++x)
        interlaced.rows.insert(interlaced.rows.end(), {x, static_cast<std::uint8_t>(x * 2), 7});
    std::vector<Pixel> interlaced_pixels;
    for (std::uint8_t x = 0; x < 9; ++x)
        interlaced_pixels.push_back({7, static_cast<std::uint8_t>(x * 2), x, 255});

    // Index 1 is (40, 50, 60) with tRNS alpha 0, so the first palette pixel comes back as BGRA
    // (60, 50, 40, 0).
    const LayoutCase cases[] = {
        {"palette with transparency", palette, {{60, 50, 40, 0}, {90, 80, 70, 255}, {30, 20, 10, 255}}},
        {"two-bit grey",
         grey2,
         {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        {"grey with alpha", grey_alpha, {{100, 100, 100, 50}, {200, 200, 200, 255}}},
        {"sixteen-bit RGBA", rgba16, {{0xFF, 0xAB, 0x12, 0x80}}},
        {"interlaced RGB", interlaced, interlaced_pixels},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = make_png(c.recipe);
        // An empty string means libpng refused the recipe, and the case would test nothing.
        ASSERT_FALSE(file.empty());
        RasterImage decoded;
        ASSERT_TRUE(decode_png(file, decoded));
        // Every recipe is one row high, so only the width and the first row are checked.
        ASSERT_EQ(decoded.width(), static_cast<std::int32_t>(c.expected.size()));
        for (std::size_t x = 0; x < c.expected.size(); ++x) {
            EXPECT_EQ(pixel_of(decoded, static_cast<std::int32_t>(x), 0), c.expected[x]) << x;
        }
    }
}

TEST(PngCodecTest, TextChunksGoToTheDebugLog) {
    PngRecipe recipe;
    recipe.rows = {1, 2, 3};
    recipe.text_key = "Comment";
    recipe.text = "made by a test";
    std::vector<std::string> lines;
    // The capture hook collects log lines instead of printing them; it is cleared before any
    // assertion can end the test early.
    dlog().set_capture([&lines](const std::string& line) { lines.push_back(line); });
    RasterImage decoded;
    const bool ok = decode_png(make_png(recipe), decoded);
    dlog().set_capture({});
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 1u);
    // The first 22 characters are exactly the key, a space and the text; anything the log appends
    // after them is ignored.
    EXPECT_EQ(lines[0].substr(0, 22), "Comment made by a test");
}

TEST(PngCodecTest, TransparentColourWritesRgbWithATransparencyChunk) {
    RasterImage image(2, 1);
    std::memcpy(image.pixel(0, 0), Pixel{3, 2, 1, 255}.data(), 4);  // red 1, green 2, blue 3
    std::memcpy(image.pixel(1, 0), Pixel{3, 2, 9, 255}.data(), 4);
    PngCodec writer(image, true);
    // The arguments are red, green, blue; they match the first pixel but not the second, whose
    // blue is 9.
    writer.set_transparent_color(1, 2, 3);
    MemoryStream out;
    ASSERT_TRUE(writer.encode(out));
    const std::string bytes(out.bytes());
    // A transparent colour keeps the file RGB and adds a tRNS chunk, which on decode zeroes the
    // alpha of the matching pixel only.
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), PNG_COLOR_TYPE_RGB);
    EXPECT_NE(bytes.find("tRNS"), std::string::npos);
    RasterImage decoded;
    ASSERT_TRUE(decode_png(bytes, decoded));
    EXPECT_EQ(pixel_of(decoded, 0, 0), (Pixel{3, 2, 1, 0}));
    EXPECT_EQ(pixel_of(decoded, 1, 0), (Pixel{3, 2, 9, 255}));
}

TEST(PngCodecTest, RejectsTruncatedCorruptAndOversizedFiles) {
    const std::string good = encode_png(gradient(8, 8), true);
    RasterImage decoded;
    // Every proper prefix must fail, from the empty string to one byte short of the file.
    for (std::size_t length = 0; length < good.size(); ++length) {
        ASSERT_FALSE(decode_png(good.substr(0, length), decoded)) << length;
    }
    std::string corrupt = good;
    corrupt[good.find("IDAT") + 10] ^= 0x40;  // the chunk's CRC no longer matches
    EXPECT_FALSE(decode_png(corrupt, decoded));
    EXPECT_FALSE(decode_png("GIF89a, not a PNG at all", decoded));

    PngRecipe huge;  // 10 gigapixels claimed in a 50-byte file
    huge.width = 100000;
    huge.height = 100000;
    huge.header_only = true;
    const std::string claim = make_png(huge);
    ASSERT_FALSE(claim.empty());
    // The refusal must come from the header's size alone, since header_only leaves no image data
    // to read.
    EXPECT_FALSE(decode_png(claim, decoded));
    huge.width = 40000;
    huge.height = 1000;  // just over the pixel limit
    EXPECT_FALSE(decode_png(make_png(huge), decoded));

    // The 8-byte signature and the 25-byte IHDR chunk end at byte 33, so 40 bytes stop just inside
    // the next chunk; read_image converts the false into IOException.
    MemoryStream in(good.substr(0, 40));
    PngCodec codec(decoded, true);
    try {
        read_image(in, codec);
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "Invalid Image File");
    }
}

// Remembers the largest read the decoder asked for.
class LargestReadStream : public MemoryStream {
public:
    // Passes every read through to MemoryStream while recording the largest count asked for.
    explicit LargestReadStream(std::string_view bytes) : MemoryStream(bytes) {}
    std::size_t read(void* buffer, std::size_t count) override {
        largest = std::max(largest, count);
        return MemoryStream::read(buffer, count);
    }
    std::size_t largest = 0;
};

TEST(PngCodecTest, AChunkLongerThanTheRestOfTheFileIsNotReserved) {
    PngRecipe recipe;
    recipe.rows = {1, 2, 3};
    recipe.text_key = "Comment";
    recipe.text = "short";
    std::string claim = make_png(recipe);
    // The four-byte length field sits directly before the chunk type.
    const std::size_t length_field = claim.find("tEXt") - 4;
    for (const char* length : {"\x61\x00\xfc\x0c", "\x00\x00\x01\x00"}) {  // 1.6 GB, 256 bytes
        claim.replace(length_field, 4, length, 4);
        LargestReadStream in(claim);
        RasterImage decoded;
        PngCodec codec(decoded, true);
        EXPECT_FALSE(codec.decode(in));
        // Both claimed lengths run past the end of the file, so any single read of at least the
        // file's size shows the claim was taken at its word.
        EXPECT_LT(in.largest, claim.size()) << "the claimed length was read, so it was reserved first";
    }
}

TEST(PngCodecTest, StreamFailuresInsideLibpngBecomeFalse) {
    const std::string good = encode_png(gradient(64, 64), true);
    // The input ends halfway through the file, so the stream fails after libpng has started on the
    // image, and the codec must report false.
    image_fixtures::BreakingInput broken(good.substr(0, good.size() / 2));
    RasterImage decoded;
    PngCodec reader(decoded, true);
    EXPECT_FALSE(reader.decode(broken));

    RasterImage source = gradient(64, 64);
    PngCodec writer(source, true);
    image_fixtures::RecordingOutput full(100);  // refuses once 100 bytes are out
    EXPECT_FALSE(writer.encode(full));
    // full is already past its limit, so the second attempt is refused too, and write_image
    // reports it as IOException.
    EXPECT_THROW(write_image(full, writer), IOException);

    RasterImage empty;
    PngCodec nothing(empty, true);
    MemoryStream out;
    // An empty image makes encode return false.
    EXPECT_FALSE(nothing.encode(out));
}

}  // namespace
}  // namespace tarn
