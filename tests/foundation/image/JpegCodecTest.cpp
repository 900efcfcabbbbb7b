/*
 * Exercises JpegCodec directly and through write_image and read_image. The helpers encode from a
 * copy, because the codec binds a non-const image, and decode into the caller's image, returning
 * decode's bool. The tests cover round trips with one, three and four components and the refusal
 * of two. They also check block-sized output writes and the rejection of truncated, foreign and
 * oversized files. Finally they check that stream failures inside libjpeg become false, and that
 * concurrent decodes and encodes keep each failure on its own thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/image/ImageIO.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "image/ImageFixtures.h"

namespace tarn {
namespace {

using image_fixtures::bytes_of;
using image_fixtures::gradient;
using image_fixtures::max_difference;

// The source is copied because the codec binds to a non-const image; quality and component count
// go straight to the codec.
std::string encode_jpeg(const RasterImage& image, int quality = 90, int components = 3) {
    RasterImage source = image;
    JpegCodec codec(source, quality, components);
    MemoryStream out;
    write_image(out, codec);
    return std::string(out.bytes());
}

bool decode_jpeg(const std::string& bytes, RasterImage& image) {
    MemoryStream in(bytes);
    JpegCodec codec(image);
    return codec.decode(in);
}

// Smooth enough for JPEG to keep close.
RasterImage soft_picture(std::int32_t width, std::int32_t height, std::uint8_t alpha = 255) {
    RasterImage image(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // Channels 0 and 1 step by 4 per pixel, so a 48 x 40 picture stays below 256 without
            // wrapping (at most 188 and 156). Channel 2 moves by one per step around 128, and
            // channel 3 is alpha.
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = static_cast<std::uint8_t>(128 + (x - y));
            p[3] = alpha;
        }
    }
    return image;
}

TEST(JpegCodecTest, RoundTripsForEachComponentCount) {
    const RasterImage colour = soft_picture(48, 40);
    RasterImage decoded;
    ASSERT_TRUE(decode_jpeg(encode_jpeg(colour, 95, 3), decoded));
    ASSERT_EQ(decoded.width(), 48);
    ASSERT_EQ(decoded.height(), 40);
    EXPECT_LE(max_difference(decoded, colour), 8);  // alpha comes back 255, like the source

    // With one component, the decoder must copy a single grey into the first three channels,
    // within 4 of the plain mean of the source's three. At x 20, y 20 the source (80, 80, 128)
    // gives about 96.
    ASSERT_TRUE(decode_jpeg(encode_jpeg(colour, 95, 1), decoded));
    for (std::int32_t x = 0; x < 48; x += 7) {
        const std::uint8_t* p = decoded.pixel(x, 20);
        const std::uint8_t* s = colour.pixel(x, 20);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[0], (s[0] + s[1] + s[2]) / 3, 4);
        EXPECT_EQ(p[3], 255);
    }

    const RasterImage translucent = soft_picture(48, 40, 90);  // four channels keep alpha
    ASSERT_TRUE(decode_jpeg(encode_jpeg(translucent, 95, 4), decoded));
    EXPECT_LE(max_difference(decoded, translucent), 8);

    // A two-component encode is refused by encode returning false rather than by throwing.
    RasterImage source = colour;
    JpegCodec two(source, 75, 2);
    MemoryStream out;
    EXPECT_FALSE(two.encode(out));
}

TEST(JpegCodecTest, WritesFourKilobyteBlocks) {
    // Noise at quality 100 gives output spanning several blocks.
    RasterImage noisy = gradient(128, 128, true);
    JpegCodec codec(noisy, 100, 3);
    image_fixtures::RecordingOutput out;
    ASSERT_TRUE(codec.encode(out));
    ASSERT_GT(out.writes.size(), 2u);
    // Every write but the last must be exactly one output block; requiring more than two writes
    // means at least two full blocks are checked.
    for (std::size_t i = 0; i + 1 < out.writes.size(); ++i) EXPECT_EQ(out.writes[i], JpegCodec::kOutputBlock);
    EXPECT_LE(out.writes.back(), JpegCodec::kOutputBlock);
}

TEST(JpegCodecTest, RejectsTruncatedCorruptAndOversizedFiles) {
    const std::string good = encode_jpeg(soft_picture(40, 32), 80);
    RasterImage decoded;
    ASSERT_TRUE(decode_jpeg(good, decoded));
    // Only the final end-of-image marker may be missing: the picture is complete without it.
    EXPECT_TRUE(decode_jpeg(good.substr(0, good.size() - 2), decoded));
    // Every shorter prefix, from empty to three bytes short, must fail; only the cut of exactly
    // the two final bytes was accepted above.
    for (std::size_t length = 0; length + 2 < good.size(); ++length) {
        ASSERT_FALSE(decode_jpeg(good.substr(0, length), decoded)) << length;
    }
    // One file opens like a JPEG but continues with text; the other starts the way a BMP does.
    EXPECT_FALSE(decode_jpeg("\xFF\xD8\xFF\xE0 not really", decoded));
    EXPECT_FALSE(decode_jpeg("BM not a JPEG", decoded));

    // The frame header claims 65535 x 65535 (4 gigapixels) in a file of a few hundred bytes.
    std::string huge = good;
    // After the two-byte marker come two length bytes and one precision byte, so offsets 5 to 8
    // hold height and width, each set here to 0xFFFF.
    const std::size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    for (std::size_t i = 5; i < 9; ++i) huge[frame + i] = '\xFF';
    EXPECT_FALSE(decode_jpeg(huge, decoded));

    // read_image turns decode's false into IOException with this message.
    MemoryStream in(good.substr(0, good.size() / 2));
    JpegCodec codec(decoded);
    try {
        read_image(in, codec);
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "Invalid Image File");
    }
}

TEST(JpegCodecTest, StreamFailuresInsideLibjpegBecomeFalse) {
    const std::string good = encode_jpeg(gradient(200, 200, true), 100);
    // Requiring more than two input blocks keeps the cut at one block plus 100 bytes well inside
    // the file, so the stream fails after libjpeg has started reading data.
    ASSERT_GT(good.size(), 2 * JpegCodec::kInputBlock);
    image_fixtures::BreakingInput broken(good.substr(0, JpegCodec::kInputBlock + 100));
    RasterImage decoded;
    JpegCodec reader(decoded);
    EXPECT_FALSE(reader.decode(broken));

    RasterImage source = gradient(200, 200, true);
    JpegCodec writer(source, 100);
    // The output takes 5000 bytes and then refuses, which is less than a quality-100 encoding of
    // 200 x 200 noise.
    image_fixtures::RecordingOutput full(5000);
    EXPECT_FALSE(writer.encode(full));
}

// Each decode and encode has its own error manager: a failure that jumps out of libjpeg on
// one thread (here: streams failing halfway) must land in that thread's own call, while
// other threads are in the middle of their pictures.
TEST(JpegCodecTest, DecodesAndEncodesOnSeveralThreadsAtOnce) {
    const RasterImage picture = gradient(256, 256, true);
    const std::string good = encode_jpeg(picture, 100);
    ASSERT_GT(good.size(), 4 * JpegCodec::kInputBlock);
    RasterImage reference;
    ASSERT_TRUE(decode_jpeg(good, reference));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads run 12 iterations each. (i + t) % 2 alternates success and failure per
        // iteration and offsets neighbouring threads, so failing and succeeding calls overlap in
        // time.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                RasterImage image;
                JpegCodec reader(image);
                RasterImage source = picture;
                JpegCodec writer(source, 100);
                if ((i + t) % 2 == 0) {
                    MemoryStream in(good);
                    if (!reader.decode(in) || bytes_of(image) != bytes_of(reference)) ++wrong;
                    MemoryStream out;
                    // The same picture at the same quality must give the reference bytes exactly,
                    // so state leaking between threads would show up as a mismatch.
                    if (!writer.encode(out) || std::string(out.bytes()) != good) ++wrong;
                } else {
                    // Half the file as input, and half its size as the output limit, force one
                    // failure in each direction.
                    image_fixtures::BreakingInput broken(good.substr(0, good.size() / 2));
                    if (reader.decode(broken)) ++wrong;
                    image_fixtures::RecordingOutput full(good.size() / 2);
                    if (writer.encode(full)) ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // wrong counts every unexpected result; it is atomic because all four threads increment it.
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tarn
