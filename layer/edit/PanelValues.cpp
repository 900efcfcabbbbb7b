/*
 * Maps option-panel clicks and stored object values onto colours, transparencies, pen and border
 * widths and font heights, as free functions with no shared state. Colours are packed 0x00BBGGRR
 * by a local helper, palette and free colours both go through the HSV conversion, and grid cells
 * are found by cell_at before the per-grid functions turn them into values.
 */
#include "layer/edit/PanelValues.h"

#include <algorithm>
#include <cmath>

namespace layer {

namespace {

// Red takes the low byte and blue bits 16..23, so rgb(255, 0, 0) is 0x0000FF.
memo::Color rgb(int red, int green, int blue) {
    return static_cast<memo::Color>(red) | static_cast<memo::Color>(green) << 8 | static_cast<memo::Color>(blue) << 16;
}

// Truncates, then clamps, so 0.5 gives 127 and values outside 0..1 give 0 or 255.
int channel(double value) { return std::clamp(static_cast<int>(value * 255.0), 0, 255); }

}  // namespace

memo::Color hsv_colour(double hue, double saturation, double value) {
    // std::fmod keeps the sign of the hue, so −30 stays −30 here and becomes 330 on the next line.
    hue = std::fmod(hue, 360.0);
    if (hue < 0) hue += 360.0;
    const double h = hue / 60.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1.0 - saturation);
    const double q = value * (1.0 - saturation * f);
    const double t = value * (1.0 - saturation * (1.0 - f));
    double r = value, g = t, b = p;
    // Sector 0 keeps the initial value, t, p. For hue 330, s 1, v 1: h 5.5, f 0.5, sector 5 gives
    // r 1, g 0, b 0.5, that is 0x7F00FF.
    switch (sector) {
        case 1:
            r = q, g = value, b = p;
            break;
        case 2:
            r = p, g = value, b = t;
            break;
        case 3:
            r = p, g = q, b = value;
            break;
        case 4:
            r = t, g = p, b = value;
            break;
        case 5:
            r = value, g = p, b = q;
            break;
        default:
            break;
    }
    return rgb(channel(r), channel(g), channel(b));
}

memo::Color palette_colour(int column, int row) {
    column = std::clamp(column, 0, kPaletteSize - 1);
    row = std::clamp(row, 0, kPaletteSize - 1);
    // The grey row runs column / 7, so column 7 is white and column 0 black; column 2 row 3 of the
    // hue rows is hue 90 at saturation 4/7.
    if (row == kPaletteSize - 1) return hsv_colour(0.0, 0.0, column / 7.0);
    return hsv_colour(column * 360.0 / 8.0, 1.0 - row / 7.0, 1.0);
}

std::uint8_t transparency_value(int index) {
    index = std::clamp(index, 0, kTransparencyCells - 1);
    // Index 3 gives 765 / 7 = 109; index 7 gives 255.
    return static_cast<std::uint8_t>(index * 255 / 7);
}

int cell_at(int position, int extent, int count) {
    if (extent <= 0 || count <= 0 || position < 0) return 0;
    // The product is widened so a large position times count cannot overflow; position 150 of 200
    // in 8 cells gives 6, and a position equal to the extent is held to cell 7.
    return std::min(static_cast<int>(static_cast<std::int64_t>(position) * count / extent), count - 1);
}

PenChoice pen_at_cell(int column, int row) {
    column = std::clamp(column, 0, 3);
    row = std::clamp(row, 0, 3);
    // Column 1 row 1 gives width 6, type 0; column 2 row 3 gives width 7, type 1.
    if (row < 2) return {column + 4 * row + 1, 0};
    return {column + 4 * (row - 2) + 1, 1};
}

std::pair<int, int> cell_of_pen(const PenChoice& pen) {
    // Inverse of pen_at_cell: width 7, type 1 gives index 6, column 2, row 3.
    const int index = std::clamp(pen.width, 1, 8) - 1;
    return {index % 4, index / 4 + (pen.type != 0 ? 2 : 0)};
}

std::int32_t border_width_at_cell(int column, int row) { return std::clamp(column, 0, 3) + 4 * std::clamp(row, 0, 1) + 1; }

// 12 points gives −16 and 11 points gives −14 (14.67 floored).
std::int32_t font_height_for_size(int points) { return -static_cast<std::int32_t>(std::floor(points / 0.75)); }

std::optional<int> font_size_for_height(std::int32_t height) {
    // The first offered size in kFontSizes order with that height wins.
    for (int size : kFontSizes)
        if (font_height_for_size(size) == height) return size;
    return std::nullopt;
}

memo::Color blend(memo::Color colour, std::uint8_t opacity, memo::Color under) {
    memo::Color out = 0;
    for (int shift : {0, 8, 16}) {
        const int top = static_cast<int>(colour >> shift & 0xFF);
        const int bottom = static_cast<int>(under >> shift & 0xFF);
        // Opacity 128 with top 200 over 100 gives (25600 + 12700) / 255 = 150; bits above blue are
        // never set.
        out |= static_cast<memo::Color>((top * opacity + bottom * (255 - opacity)) / 255) << shift;
    }
    return out;
}

}  // namespace layer
