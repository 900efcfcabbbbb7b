/*
 * Checks the pure value mappings behind the edit panels: palette cells and HSV to colours,
 * transparency cells, positions to cell indices, the pen and border grids, point sizes to font
 * heights, and opacity blending. Colours are packed as 0x00BBGGRR. Every grid tested clamps
 * out-of-range cells to its last cell.
 */
#include <gtest/gtest.h>

#include "layer/edit/PanelValues.h"

namespace {

// Row 0 steps hue by 45° per column at full saturation. For (3,0), blue is (135 − 120) / 60 × 255
// = 63.75, giving 0x3F. Row 6 keeps 6/7 of white: 255 × 6 / 7 = 218.57 gives 0xDA. The grey row is
// column × 255 / 7, so column 3 gives 109 = 0x6D.
TEST(PanelValues, PaletteCellsHaveTheirHueSaturationAndGrey) {
    struct Case {
        int column, row;
        memo::Color colour;  // 0x00BBGGRR
    };
    const Case cases[] = {
        {0, 0, 0x0000FF},  // red
        {3, 0, 0x3FFF00},  // 135°: green with a little blue, truncated
        {4, 0, 0xFFFF00},  // 180°: cyan
        {7, 0, 0xBF00FF},  // 315°
        {0, 6, 0xDADAFF},  // saturation 1/7
        {0, 7, 0x000000},  // the grey row: black ...
        {3, 7, 0x6D6D6D},
        {7, 7, 0xFFFFFF},  // ... to white
        {9, 9, 0xFFFFFF},  // clamped to the last cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer::palette_colour(c.column, c.row), c.colour) << c.column << "," << c.row;
}

TEST(PanelValues, HueIsTakenModulo360) {
    EXPECT_EQ(layer::hsv_colour(360.0, 1.0, 1.0), layer::hsv_colour(0.0, 1.0, 1.0));
    // −45° must wrap to 315°, the hue of palette column 7.
    EXPECT_EQ(layer::hsv_colour(-45.0, 1.0, 1.0), layer::palette_colour(7, 0));
}

TEST(PanelValues, TransparencyCellsRunFromClearToOpaque) {
    // Each value is i × 255 / 7 truncated, the same steps as the grey row; for example, 2 gives
    // 72.86, stored as 72.
    const std::uint8_t expected[] = {0, 36, 72, 109, 145, 182, 218, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(layer::transparency_value(i), expected[i]) << i;
    EXPECT_EQ(layer::transparency_value(12), 255) << "clamped to the last cell";
}

TEST(PanelValues, CellsAreClampedToTheControl) {
    struct Case {
        int position, extent, count, cell;
    };
    // The cell is position × count / extent, clamped to 0..count − 1. Thus 24 × 4 / 100 = 0.96
    // gives 0, 25 gives exactly 1, and 100 gives 4, which is clamped to 3. A zero extent yields
    // cell 0.
    const Case cases[] = {{0, 100, 4, 0},  {24, 100, 4, 0}, {25, 100, 4, 1}, {99, 100, 4, 3},
                          {100, 100, 4, 3}, {500, 100, 4, 3}, {-5, 100, 4, 0}, {10, 0, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(layer::cell_at(c.position, c.extent, c.count), c.cell) << c.position << " of " << c.extent;
}

TEST(PanelValues, PenGridGivesWidthAndTypeAndBack) {
    struct Case {
        int column, row;
        layer::PenChoice pen;
    };
    // The width is column + 1, plus 4 on odd rows, and the type is row / 2. So (2,3) gives 3 + 4 =
    // 7 with type 1, and (5,7) clamps to (3,3).
    const Case cases[] = {{0, 0, {1, 0}}, {3, 0, {4, 0}}, {0, 1, {5, 0}}, {3, 1, {8, 0}},
                          {0, 2, {1, 1}}, {2, 3, {7, 1}}, {3, 3, {8, 1}}, {5, 7, {8, 1}}};
    for (const Case& c : cases) EXPECT_EQ(layer::pen_at_cell(c.column, c.row), c.pen) << c.column << "," << c.row;
    // Every cell shows the pen it picks.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(layer::cell_of_pen(layer::pen_at_cell(column, row)), std::make_pair(column, row));
}

TEST(PanelValues, BorderWidthGridRunsFromOneToEight) {
    // Widths are column + 1 + 4 × row on a four by two grid, so (9,9) clamps to 8.
    EXPECT_EQ(layer::border_width_at_cell(0, 0), 1);
    EXPECT_EQ(layer::border_width_at_cell(3, 0), 4);
    EXPECT_EQ(layer::border_width_at_cell(0, 1), 5);
    EXPECT_EQ(layer::border_width_at_cell(3, 1), 8);
    EXPECT_EQ(layer::border_width_at_cell(9, 9), 8);
}

TEST(PanelValues, FontSizesMapToNegativeHeightsAndBack) {
    struct Case {
        int size;
        std::int32_t height;
    };
    // Heights are −(size × 4 / 3) truncated: 11 gives 14.67, stored as −14, and the reverse lookup
    // finds 11 again.
    const Case cases[] = {{8, -10}, {9, -12}, {11, -14}, {12, -16}, {14, -18}, {36, -48}, {72, -96}};
    for (const Case& c : cases) {
        EXPECT_EQ(layer::font_height_for_size(c.size), c.height) << c.size;
        EXPECT_EQ(layer::font_size_for_height(c.height), c.size) << c.height;
    }
    // A height no offered size gives selects none.
    EXPECT_EQ(layer::font_size_for_height(-15), std::nullopt);
    // A positive height selects nothing, even though its magnitude matches size 12.
    EXPECT_EQ(layer::font_size_for_height(16), std::nullopt);
}

TEST(PanelValues, BlendMixesEachChannelByOpacity) {
    // Each channel is (colour × opacity + background × (255 − opacity)) / 255, so opacity 255
    // gives the colour and 0 gives the background.
    EXPECT_EQ(layer::blend(0x0000FF, 255, 0xFFFFFF), 0x0000FFu);
    EXPECT_EQ(layer::blend(0x0000FF, 0, 0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(layer::blend(0x000000, 109, 0xFFFFFF), 0x929292u);  // 255 × 146 / 255
}

}  // namespace
