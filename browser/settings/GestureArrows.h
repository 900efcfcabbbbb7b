#pragma once

#include <string_view>

namespace pelko {

// The four arrows that make up a gesture text, as the settings file holds them (Shift_JIS,
// two bytes each). Screen coordinates grow downwards, so "down" is a positive y.
inline constexpr std::string_view kArrowUp = "\x81\xAA";
inline constexpr std::string_view kArrowDown = "\x81\xAB";
inline constexpr std::string_view kArrowLeft = "\x81\xA9";
inline constexpr std::string_view kArrowRight = "\x81\xA8";

}  // namespace pelko
