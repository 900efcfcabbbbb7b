/*
 * Checks all five codecs through the shared write_image and read_image calls on real files. The
 * first test writes each format with an AtomicFileStream and reads it back with a FileStream. It
 * then gives each format's file to the four other codecs, and a half-length copy to its own codec,
 * expecting each read to raise IOException "Invalid Image File". The second test damages in-memory
 * encodings using a fixed pseudo-random sequence. It only requires that decode returns, and that
 * any image it accepts is non-empty and within kMaxImagePixels. The third requires that writing an
 * empty image throws for every format.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/image/BmpCodec.h"
#include "foundation/image/ImageIO.h"
#include "foundation/image/ImageLimits.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/PpmCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/image/TgaCodec.h"
#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "image/ImageFixtures.h"
#include "support/TempDir.h"

namespace tarn {
namespace {

using image_fixtures::gradient;

using CodecMaker = std::unique_ptr<ImageCodec> (*)(RasterImage&);

// One codec under test: its file extension, and a factory that binds a fresh codec to the image it
// will fill or encode.
struct FormatCase {
    const char* name;
    CodecMaker make;
};

// PNG is built with its second argument true, the alpha setting the PNG tests also use; the other
// codecs take only the image.
const FormatCase kFormats[] = {
    {"png",
     [](RasterImage& i) -> std::unique_ptr<ImageCodec> { return std::make_unique<PngCodec>(i, true); }},
    {"jpg", [](RasterImage& i) -> std::unique_ptr<ImageCodec> { return std::make_unique<JpegCodec>(i); }},
    {"bmp", [](RasterImage& i) -> std::unique_ptr<ImageCodec> { return std::make_unique<BmpCodec>(i); }},
    {"ppm", [](RasterImage& i) -> std::unique_ptr<ImageCodec> { return std::make_unique<PpmCodec>(i); }},
    {"tga", [](RasterImage& i) -> std::unique_ptr<ImageCodec> { return std::make_unique<TgaCodec>(i); }},
};

// Every codec through real files; another format's file, or a cut one, is "Invalid Image File".
TEST(ImageIOTest, FilesRoundTripAndForeignFilesRaiseInvalidImageFile) {
    testing_support::TempDir dir;
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.name);
        RasterImage picture = gradient(20, 10, true);
        const std::string path = dir.file(std::string("picture.") + format.name);
        {
            // The write sits in its own scope, so the stream is committed and closed before the
            // file is opened for reading; a false commit stops this format at once.
            AtomicFileStream out(path);
            auto codec = format.make(picture);
            write_image(out, *codec);
            ASSERT_TRUE(out.commit());
        }
        RasterImage decoded;
        {
            FileStream in(path, Read | Binary);
            auto codec = format.make(decoded);
            read_image(in, *codec);
        }
        EXPECT_EQ(decoded.width(), 20);
        EXPECT_EQ(decoded.height(), 10);

        const std::string bytes = testing_support::read_file_bytes(path);
        // The cut copy keeps the first half, for example 600 of 1200 bytes, so the file starts
        // right but its data runs out.
        testing_support::write_file_bytes(dir.file("cut"), bytes.substr(0, bytes.size() / 2));
        for (const FormatCase& other : kFormats) {
            // Each codec reads this format's file, except this format's own codec, which gets the
            // cut copy. Every pass therefore makes one truncation check and four foreign-format
            // checks.
            const std::string foreign = &other == &format ? dir.file("cut") : path;
            FileStream in(foreign, Read | Binary);
            auto codec = other.make(decoded);
            try {
                read_image(in, *codec);
                ADD_FAILURE() << other.name << " accepted " << foreign;
            } catch (const IOException& e) {
                EXPECT_STREQ(e.what(), "Invalid Image File") << other.name;
            }
        }
    }
}

// Damaged files: each decode answers true or false and the image stays usable; under the
// sanitizers this also shows that nothing is read or written out of bounds.
TEST(ImageIOTest, RandomlyDamagedFilesNeverCrash) {
    std::uint32_t seed = 2024;
    // A linear congruential step with a fixed seed, so every run damages the files the same way
    // and a failure can be reproduced; the low eight bits are dropped from each result.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // The environment variable lets a longer run raise the count; a value atoi cannot parse gives
    // 0 rounds.
    const int rounds =
        std::getenv("IMAGE_FUZZ_ROUNDS") != nullptr ? std::atoi(std::getenv("IMAGE_FUZZ_ROUNDS")) : 150;
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.name);
        RasterImage picture = gradient(24, 16);
        MemoryStream encoded;
        auto writer = format.make(picture);
        write_image(encoded, *writer);
        const std::string good(encoded.bytes());
        for (int round = 0; round < rounds; ++round) {
            std::string damaged = good;
            // Between one and four bytes are overwritten per round.
            const std::uint32_t changes = 1 + next() % 4;
            for (std::uint32_t i = 0; i < changes; ++i) {
                // Bias towards the headers, where lengths and sizes live.
                const std::size_t at = (next() % 2 == 0 ? next() % 64 : next()) % damaged.size();
                damaged[at] = static_cast<char>(next());
            }
            // One round in four also truncates the file, to a length from 0 up to one less than
            // its size, so short files are tried as well as damaged ones.
            if (next() % 4 == 0) damaged.resize(next() % damaged.size());
            RasterImage decoded;
            MemoryStream in(damaged);
            auto reader = format.make(decoded);
            if (reader->decode(in)) {
                EXPECT_FALSE(decoded.empty());
                // The product is taken in 64 bits because width times height of a large claimed
                // size can overflow a 32-bit int.
                EXPECT_LE(static_cast<std::int64_t>(decoded.width()) * decoded.height(), kMaxImagePixels);
            }
        }
    }
}

TEST(ImageIOTest, WritingAnEmptyImageRaisesInvalidImageFile) {
    testing_support::TempDir dir;
    RasterImage empty;
    for (const FormatCase& format : kFormats) {
        // Every format writes to the same file name; only the throw is checked, not what lands on
        // disk.
        AtomicFileStream out(dir.file("empty"));
        auto codec = format.make(empty);
        EXPECT_THROW(write_image(out, *codec), IOException) << format.name;
    }
}

}  // namespace
}  // namespace tarn
