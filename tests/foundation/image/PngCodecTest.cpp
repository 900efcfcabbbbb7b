#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image/ImageIO.h"
#include "foundation/image/PngCodec.h"
#include "foundation/image/RasterImage.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"

namespace tarn {
namespace {

RasterImage gradient(std::int32_t width, std::int32_t height) {
    RasterImage image(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 13);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = static_cast<std::uint8_t>(255 - x);
        }
    }
    return image;
}

TEST(PngCodecTest, RoundTripWithAlphaIsLossless) {
    RasterImage original = gradient(17, 9);
    MemoryStream stream;
    PngCodec writer(original, true);
    write_image(stream, writer);

    RasterImage decoded;
    PngCodec reader(decoded, true);
    read_image(stream, reader);
    ASSERT_EQ(decoded.width(), 17);
    ASSERT_EQ(decoded.height(), 9);
    EXPECT_EQ(0, std::memcmp(decoded.data(), original.data(), original.byte_size()));
}

}  // namespace
}  // namespace tarn
