/*
 * Exercises RasterImage, a buffer of four bytes per pixel, through sizing and ownership, the pixel
 * limit on create, clipped rectangle copies, per-pixel operations under blit, alpha and constant
 * blending, vertical flipping, palette quantization and scaled blits. Images come from the
 * gradient and filled fixtures and are checked through pixel_of and bytes_of, usually pixel by
 * pixel against values derived from the source. The table-driven tests name their rows with
 * SCOPED_TRACE, so a failure reports the case that broke.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/image/ImageLimits.h"
#include "foundation/image/PixelOperation.h"
#include "foundation/image/RasterImage.h"
#include "foundation/image/Scaler.h"
#include "foundation/stream/IOException.h"
#include "image/ImageFixtures.h"

namespace tarn {
namespace {

using image_fixtures::bytes_of;
using image_fixtures::filled;
using image_fixtures::gradient;
using image_fixtures::pixel_of;
using Pixel = std::vector<std::uint8_t>;

TEST(RasterImageTest, SizesCopiesAndMoves) {
    RasterImage empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.data(), nullptr);

    EXPECT_EQ(pixel_of(RasterImage(3, 2), 2, 1), (Pixel{0, 0, 0, 0}));  // created transparent black

    RasterImage image = gradient(5, 3);
    // Pixels are row-major with four bytes each, so (2, 1) in a 5-wide image sits (1 * 5 + 2) * 4
    // = 28 bytes into data().
    EXPECT_EQ(image.pixel(2, 1), image.data() + (1 * 5 + 2) * 4);

    RasterImage copy(image);
    // Flipping every bit changes the byte whatever gradient stored there, so equal pixels
    // afterwards could only mean the copy shares storage.
    copy.pixel(0, 0)[0] ^= 0xFF;  // deep: the original keeps its pixel
    EXPECT_NE(pixel_of(copy, 0, 0), pixel_of(image, 0, 0));

    RasterImage assigned;
    assigned.assign(image);
    EXPECT_EQ(bytes_of(assigned), bytes_of(image));

    RasterImage moved(std::move(copy));
    EXPECT_EQ(moved.width(), 5);
    EXPECT_TRUE(
        copy.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract

    // After release the stream of checks below expects the size reset as well, not just an empty
    // buffer.
    moved.release();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.width(), 0);
    EXPECT_EQ(moved.height(), 0);
}

TEST(RasterImageTest, CreateRejectsSizesBeyondTheLimitAndEmptiesOnNonPositive) {
    RasterImage image(4, 4);
    // A zero or negative dimension empties the image instead of throwing; only sizes over the
    // limit throw.
    image.create(0, 7);
    EXPECT_TRUE(image.empty());
    image.create(-3, 2);
    EXPECT_TRUE(image.empty());
    // Here the pixel count is 2^32, which does not fit a 32-bit int.
    EXPECT_THROW(image.create(1 << 16, 1 << 16), IOException);
    EXPECT_THROW(image.create(static_cast<std::int32_t>(kMaxImagePixels + 1), 1), IOException);
    // The limit applies to width times height: (kMaxImagePixels / 2) * 2 stays within it, while
    // adding one to the width overshoots by one or two depending on the limit's parity.
    EXPECT_TRUE(image_size_acceptable(kMaxImagePixels / 2, 2));
    EXPECT_FALSE(image_size_acceptable(kMaxImagePixels / 2 + 1, 2));
    // The predicate rejects a negative height, whereas create treats the same input as a request
    // to empty.
    EXPECT_FALSE(image_size_acceptable(1, -1));
}

// One clipping case: the requested destination rectangle and source origin, then the expected
// result.
struct RectCase {
    const char* name;
    std::int32_t x, y, width, height, source_x, source_y;
    // The destination rectangle expected to change and the source origin that maps onto it.
    std::int32_t expect_x, expect_y, expect_width, expect_height, expect_source_x, expect_source_y;
};

// Destination 10 x 8 of zeros, source 12 x 12 gradient.
const RectCase kRectCases[] = {
    {"inside", 2, 1, 3, 2, 4, 5, 2, 1, 3, 2, 4, 5},
    {"negative destination origin", -5, -5, 10, 10, 0, 0, 0, 0, 5, 5, 5, 5},
    {"negative source origin", 0, 0, 6, 6, -2, -3, 2, 3, 4, 3, 0, 0},
    {"past the destination edge", 7, 6, 10, 10, 0, 0, 7, 6, 3, 2, 0, 0},
    {"past the source edge", 0, 0, 10, 8, 9, 10, 0, 0, 3, 2, 9, 10},
    {"nothing left", 20, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Worked rows: a destination at (-5, -5) sized 10 x 10 loses five columns and rows, so its source
// origin moves to (5, 5); a source origin of (-2, -3) pushes the destination to (2, 3) and shrinks
// it to 4 x 3; a source origin of (9, 10) leaves 12 - 9 = 3 columns and 12 - 10 = 2 rows.
TEST(RasterImageTest, CopyRectClipsToBothImages) {
    const RasterImage source = gradient(12, 12);
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.name);
        RasterImage target = filled(10, 8, 0, 0, 0, 0);
        target.copy_rect(c.x, c.y, c.width, c.height, source, c.source_x, c.source_y);
        for (std::int32_t y = 0; y < 8; ++y) {
            for (std::int32_t x = 0; x < 10; ++x) {
                // A pixel must change exactly when it lies in the expected rectangle; it then maps
                // back to the source by its offset from that rectangle's corner.
                const bool inside = x >= c.expect_x && x < c.expect_x + c.expect_width && y >= c.expect_y &&
                                    y < c.expect_y + c.expect_height;
                const Pixel expected = inside ? pixel_of(source, c.expect_source_x + x - c.expect_x,
                                                         c.expect_source_y + y - c.expect_y)
                                              : Pixel{0, 0, 0, 0};
                // ASSERT stops the case at the first wrong pixel instead of reporting all eighty.
                ASSERT_EQ(pixel_of(target, x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(RasterImageTest, CopyRowsFromPlacesTheWholeSourceClipped) {
    const RasterImage source = gradient(4, 4);
    RasterImage target = filled(5, 5, 0, 0, 0, 0);
    // The 4 x 4 source is placed at (3, -1): its row 1 lands on target row 0, and only target
    // columns 3 and 4 and rows 0 to 2 are covered, so (4, 2) takes source (1, 3) while (4, 3) and
    // (2, 0) stay zero.
    target.copy_rows_from(3, -1, source);
    EXPECT_EQ(pixel_of(target, 3, 0), pixel_of(source, 0, 1));
    EXPECT_EQ(pixel_of(target, 4, 2), pixel_of(source, 1, 3));
    EXPECT_EQ(pixel_of(target, 4, 3), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel_of(target, 2, 0), (Pixel{0, 0, 0, 0}));
}

struct OperationCase {
    const char* name;
    const PixelOperation& operation;
    Pixel destination, source, expected;
};

TEST(RasterImageTest, PixelOperationsFollowTheirRules) {
    // Add clamps 200 + 100 and 250 + 10 to 255; subtract clamps 10 - 20 and 40 - 50 to 0. In the
    // half blend, green is (0 * 128 + 255 * 128) >> 8 = 127 and blue likewise 127.
    const OperationCase cases[] = {
        {"copy", PixelOperation::copy(), {10, 20, 30, 40}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"add saturates", PixelOperation::add(), {200, 20, 30, 250}, {100, 2, 3, 10}, {255, 22, 33, 255}},
        {"subtract floors", PixelOperation::subtract(), {10, 20, 30, 40}, {20, 2, 3, 50}, {0, 18, 27, 0}},
        // a = 128: (100 * 128 + 200 * 128) >> 8 = 150; alpha adds.
        {"blend half", PixelOperation::blend(), {100, 0, 255, 100}, {200, 255, 0, 128}, {150, 127, 127, 228}},
        // a = 255 counts as 256: the source replaces the destination exactly.
        {"blend opaque", PixelOperation::blend(), {100, 0, 255, 0}, {200, 255, 1, 255}, {200, 255, 1, 255}},
        {"blend transparent", PixelOperation::blend(), {100, 0, 255, 7}, {200, 255, 1, 0}, {100, 0, 255, 7}},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        RasterImage target =
            filled(3, 3, c.destination[0], c.destination[1], c.destination[2], c.destination[3]);
        const RasterImage source = filled(2, 2, c.source[0], c.source[1], c.source[2], c.source[3]);
        // The 2 x 2 source at (2, -1) spans columns 2 and 3 and rows -1 and 0; the 3 x 3 target
        // has neither column 3 nor row -1.
        target.blit(2, -1, source, c.operation);  // only (2, 0) lies under the source
        EXPECT_EQ(pixel_of(target, 2, 0), c.expected);
        // The neighbours left of and below the covered pixel show the operation stays inside the
        // clipped area.
        EXPECT_EQ(pixel_of(target, 1, 0), c.destination);
        EXPECT_EQ(pixel_of(target, 2, 1), c.destination);
    }
}

TEST(RasterImageTest, BlendAlphaAndConstant) {
    RasterImage target = filled(4, 4, 200, 100, 0, 200);
    const RasterImage source = filled(4, 4, 100, 200, 255, 128);
    RasterImage by_alpha = target;
    // d + ((128 * (s - d)) >> 8), shifted arithmetically: 200 + (-12800 >> 8) = 150.
    by_alpha.blend_alpha(-1, 1, 4, 10, source, 0, 0);
    // Green is 100 + ((128 * 100) >> 8) = 150, blue 0 + ((128 * 255) >> 8) = 127, and alpha 200 +
    // 128 caps at 255.
    EXPECT_EQ(pixel_of(by_alpha, 0, 1), (Pixel{150, 150, 127, 255}));
    EXPECT_EQ(pixel_of(by_alpha, 3, 3), (Pixel{200, 100, 0, 200}));  // clipped: source width 4 - 1
    // Row 0 lies above the destination rectangle, which starts at y = 1.
    EXPECT_EQ(pixel_of(by_alpha, 0, 0), (Pixel{200, 100, 0, 200}));

    RasterImage by_constant = target;
    // The constant 64 weights the source in place of its own alpha of 128, and the expected alpha
    // 200 shows the destination alpha is kept.
    by_constant.blend_constant(0, 0, 2, 2, source, 0, 0, 64);
    // 200 + ((64 * -100) >> 8) = 175; 100 + 25 = 125; 0 + ((64 * 255) >> 8) = 63.
    EXPECT_EQ(pixel_of(by_constant, 1, 1), (Pixel{175, 125, 63, 200}));
    // The 2 x 2 rectangle ends before (2, 2).
    EXPECT_EQ(pixel_of(by_constant, 2, 2), (Pixel{200, 100, 0, 200}));
}

TEST(RasterImageTest, FlipVerticalReversesRows) {
    const RasterImage original = gradient(3, 5);
    RasterImage flipped = original;
    flipped.flip_vertical();
    // With five rows, row y must hold what row 4 - y held.
    for (std::int32_t y = 0; y < 5; ++y) EXPECT_EQ(pixel_of(flipped, 1, y), pixel_of(original, 1, 4 - y));
    flipped.flip_vertical();
    // Flipping twice must restore every byte.
    EXPECT_EQ(bytes_of(flipped), bytes_of(original));
}

// Packs the four channels of each pixel into one 32-bit key, channel 0 lowest, so the set's size
// counts distinct colours; the alpha byte is widened before the shift by 24.
std::set<std::uint32_t> colours_of(const RasterImage& image) {
    std::set<std::uint32_t> colours;
    for (std::int32_t y = 0; y < image.height(); ++y) {
        for (std::int32_t x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            colours.insert(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
                           static_cast<std::uint32_t>(p[3]) << 24);
        }
    }
    return colours;
}

TEST(RasterImageTest, QuantizeKeepsFewColoursAndReducesMany) {
    // With 256 pixels there can be no more than 256 colours, so quantizing must reproduce the
    // image exactly.
    const RasterImage few = gradient(16, 16, true);  // 256 pixels, at most 256 colours
    RasterImage exact;
    few.quantize_to(exact);
    EXPECT_EQ(bytes_of(exact), bytes_of(few));

    // Red 2x and green 2y are distinct for every (x, y), giving 16384 colours that must be cut to
    // a palette.
    RasterImage many(128, 128);
    for (std::int32_t y = 0; y < 128; ++y) {
        for (std::int32_t x = 0; x < 128; ++x) {
            std::uint8_t* p = many.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 2);
            p[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = 255;
        }
    }
    RasterImage reduced;
    many.quantize_to(reduced);
    ASSERT_EQ(reduced.width(), 128);
    ASSERT_EQ(reduced.height(), 128);
    EXPECT_LE(colours_of(reduced).size(), 256u);
    // The bound allows a palette approximation while catching one that ignores the picture.
    EXPECT_LE(image_fixtures::max_difference(reduced, many),
              24);  // a palette that still resembles the picture

    // Quantizing in place must yield the bytes the separate target received.
    many.quantize_to(many);  // the target may be the image itself
    EXPECT_EQ(bytes_of(many), bytes_of(reduced));
}

TEST(RasterImageTest, BlitScaledAnswersFalseWhenScalingIsImpossible) {
    RasterImage target = filled(8, 8, 0, 0, 0, 0);
    const RasterImage source = filled(4, 4, 10, 20, 30, 255);
    // The source rectangle (2, 2, 4, 4) runs past the 4 x 4 source; the next call asks for zero
    // destination width, the third uses an empty source.
    EXPECT_FALSE(
        target.blit_scaled(0, 0, 4, 4, source, 2, 2, 4, 4, Scaler::nearest(), PixelOperation::copy()));
    EXPECT_FALSE(
        target.blit_scaled(0, 0, 0, 4, source, 0, 0, 4, 4, Scaler::nearest(), PixelOperation::copy()));
    EXPECT_FALSE(
        target.blit_scaled(0, 0, 4, 4, RasterImage(), 0, 0, 4, 4, Scaler::nearest(), PixelOperation::copy()));
    // None of the refused calls may touch the target.
    EXPECT_EQ(bytes_of(target), bytes_of(filled(8, 8, 0, 0, 0, 0)));

    // The 8 x 8 destination at (6, 6) is clipped to a 2 x 2 corner yet the call succeeds; at 1:1
    // nearest scaling, adding the source onto zeros leaves the source colour at (7, 7), while (5,
    // 5) lies outside.
    ASSERT_TRUE(target.blit_scaled(6, 6, 8, 8, source, 0, 0, 4, 4, Scaler::nearest(), PixelOperation::add()));
    EXPECT_EQ(pixel_of(target, 7, 7), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(pixel_of(target, 5, 5), (Pixel{0, 0, 0, 0}));
}

}  // namespace
}  // namespace tarn
