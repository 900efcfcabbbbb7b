#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "memo/Geometry.h"

namespace layer {

// The values the option panels offer and how a click or a stored object maps onto them.
// Plain functions, so that the panels' arithmetic is tested without a display.

// The colour palette: 8 columns by 8 rows. Rows 0..6 run through the hues (column × 45°)
// at saturation 1 − row / 7 and full value; row 7 is grey from black to white.
inline constexpr int kPaletteSize = 8;
memo::Color palette_colour(int column, int row);
// A colour from hue (degrees, taken modulo 360), saturation and value (0..1), each channel
// value × 255 truncated. Answers 0x00BBGGRR.
memo::Color hsv_colour(double hue, double saturation, double value);

// The eight transparencies of the selector: ⌊i × 255 / 7⌋.
inline constexpr int kTransparencyCells = 8;
std::uint8_t transparency_value(int index);

// The cell of a coordinate within a control `extent` pixels long cut into `count` cells,
// clamped to the last cell (and to the first for a negative coordinate).
int cell_at(int position, int extent, int count);

// The freehand pen grid: 4 × 4 cells; rows 0–1 are the widths 1..8 of the plain pen, rows
// 2–3 those of the soft pen with a border.
struct PenChoice {
    std::int32_t width = 1;
    std::uint32_t type = 0;
    bool operator==(const PenChoice&) const = default;
};
PenChoice pen_at_cell(int column, int row);
// The cell that shows a pen (column, row); widths outside 1..8 are clamped.
std::pair<int, int> cell_of_pen(const PenChoice& pen);

// The border width grid of the shape panel: 4 × 2 cells, widths 1..8.
std::int32_t border_width_at_cell(int column, int row);

// The font sizes offered, in points; 12 is the initial one.
inline constexpr std::array<int, 16> kFontSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
inline constexpr int kInitialFontSize = 12;
// The font height a size gives a text box: −⌊size / 0.75⌋ (pixels at 96 dpi, negative as the
// font record keeps character heights).
std::int32_t font_height_for_size(int points);
// The offered size whose height equals `height`, if any.
std::optional<int> font_size_for_height(std::int32_t height);

// `colour` at `opacity` (0..255) over `under`, per channel truncated; 0x00BBGGRR.
memo::Color blend(memo::Color colour, std::uint8_t opacity, memo::Color under);

// Names (UTF-8) of the effect operations, in their order (index = operation).
inline constexpr std::array<const char*, 4> kEffectNames{"モザイク", "レンズ", "ぼかし", "ネガ"};

}  // namespace layer
