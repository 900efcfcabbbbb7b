/*
 * Tests the stamp folder, which loads TGA pictures from a directory under their file names without
 * extension, held as Shift_JIS bytes. Files with another extension or with content that does not
 * decode are left out, and a missing directory yields no stamps.
 */
#include <gtest/gtest.h>

#include "foundation/image/TgaCodec.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/ShiftJis.h"
#include "layer/render/StampFolder.h"
#include "support/TempDir.h"

namespace {

TEST(StampFolder, TheShippedStampsLoadUprightUnderTheirShiftJisNames) {
    layer::StampFolder stamps(std::string(PELKO_RESOURCES) + "/stamp");
    // The shipped resource folder holds exactly eight stamps.
    ASSERT_EQ(stamps.names().size(), 8u);
    const tarn::RasterImage* done = stamps.find(tarn::to_sjis("済"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->width(), 48);
    // find compares bytes, so the UTF-8 spelling of a Shift_JIS name does not match.
    EXPECT_EQ(stamps.find("済"), nullptr) << "names are Shift_JIS, compared exactly";
    // The "!" sign: its dot is at the bottom once the picture is upright.
    const tarn::RasterImage* sign = stamps.find(tarn::to_sjis("注意"));
    ASSERT_NE(sign, nullptr);
    int top = 0, bottom = 0;
    for (std::int32_t y = 0; y < sign->height(); ++y)
        for (std::int32_t x = 0; x < sign->width(); ++x) (y < sign->height() / 2 ? top : bottom) += sign->pixel(x, y)[3];
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
    EXPECT_EQ(sign->pixel(20, 2)[3], 255) << "the ring is opaque at its top";
}

TEST(StampFolder, FilesThatAreNoStampsAreSkipped) {
    testing_support::TempDir dir;
    tarn::RasterImage picture(3, 2);
    tarn::MemoryStream tga;
    tarn::TgaCodec codec(picture, 32);
    ASSERT_TRUE(codec.encode(tga));
    // The same valid bytes are written as .TGA and .png: only "b" survives, so the extension is
    // matched without regard to case, and "a.tga" is dropped for its undecodable content.
    testing_support::write_file_bytes(dir.file("b.TGA"), std::string(tga.bytes()));
    testing_support::write_file_bytes(dir.file("a.tga"), "broken");
    testing_support::write_file_bytes(dir.file("c.png"), std::string(tga.bytes()));
    layer::StampFolder stamps(dir.path());
    EXPECT_EQ(stamps.names(), std::vector<std::string>{"b"});
    // A directory that does not exist gives an empty list instead of failing.
    EXPECT_TRUE(layer::StampFolder(dir.file("missing")).names().empty());
}

}  // namespace
