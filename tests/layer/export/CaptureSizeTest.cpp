#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "layer/export/CaptureSize.h"

using layer::CaptureSize;

TEST(CaptureSize, RefusesEmptyNegativeAndTooLargePages) {
    const struct {
        std::int64_t width, height;
        bool allowed;
    } cases[] = {
        {1, 1, true},          {1280, 200'000, true},  // tall pages are fine when the product is
        {16384, 16384, true},                          // exactly the limit
        {16384, 16385, false},                         // one row past it
        {0, 100, false},       {100, 0, false},
        {-5, 100, false},      {1, std::int64_t{1} << 31, false},  // beyond 32 bits
        {65536, 65536, false},  // 2^32 pixels: wraps to 0 in 32-bit arithmetic
    };
    for (const auto& c : cases) {
        const std::optional<CaptureSize> size = CaptureSize::checked(c.width, c.height);
        EXPECT_EQ(size.has_value(), c.allowed) << c.width << " x " << c.height;
        if (size) {
            EXPECT_EQ(size->width, c.width);
            EXPECT_EQ(size->height, c.height);
        }
    }
}

TEST(CaptureSize, PrintHeightScalesToAWidthOf640WithoutIntermediateRounding) {
    const struct {
        std::int64_t width, height;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {320, 100, 200},
        {640, 480, 480},
        {1280, 1000, 500},  // a width over 640 gave 0 when 640 / width was rounded first
        {3, 1, 213},        // rounded down
        {100000, 1, 0},
        {0, 100, std::nullopt},
        {-640, 100, std::nullopt},
        {1, std::int64_t{1} << 30, std::nullopt},  // more than 32 bits after scaling
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer::print_height(c.width, c.height), c.expected) << c.width << " x " << c.height;
}
