#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn {

// The one reader of decimal integers in text (settings files, command lines, user lists).

// The integer a text starts with, as settings files have always been read: optional blanks
// and a sign, then digits; whatever follows is ignored. nullopt when no digit comes; a value
// beyond 64 bits stops at the range's ends.
std::optional<std::int64_t> leading_integer(std::string_view text);

// The whole text as one decimal integer (a command-line value): an optional sign and digits,
// nothing else. nullopt for anything else or a value beyond 64 bits.
std::optional<std::int64_t> whole_integer(std::string_view text);

// `value` limited to [low, high].
constexpr std::int64_t clamp_to(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace tarn
