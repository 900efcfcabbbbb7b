#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/image/BmpCodec.h"
#include "foundation/image/ImageIO.h"
#include "foundation/image/JpegCodec.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/PpmCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/image/TgaCodec.h"
#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"
#include "image/ImageFixtures.h"
#include "support/TempDir.h"

namespace tarn {
namespace {

using image_fixtures::gradient;

using CodecMaker = std::unique_ptr<ImageCodec> (*)(RasterImage&);

struct FormatCase {
    const char* name;
    CodecMaker make;
};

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
        testing_support::write_file_bytes(dir.file("cut"), bytes.substr(0, bytes.size() / 2));
        for (const FormatCase& other : kFormats) {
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

TEST(ImageIOTest, WritingAnEmptyImageRaisesInvalidImageFile) {
    testing_support::TempDir dir;
    RasterImage empty;
    for (const FormatCase& format : kFormats) {
        AtomicFileStream out(dir.file("empty"));
        auto codec = format.make(empty);
        EXPECT_THROW(write_image(out, *codec), IOException) << format.name;
    }
}

}  // namespace
}  // namespace tarn
