#include "foundation/util/Integer.h"

#include <limits>

namespace tarn {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a sign and digits from `at`; `exact` refuses a value beyond 64 bits instead of
// saturating. Leaves `at` after the last digit.
std::optional<std::int64_t> signed_digits(std::string_view text, std::size_t& at, bool exact) {
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at >= text.size() || !is_digit(text[at])) return std::nullopt;
    // Accumulated as a magnitude: the negative end is one further than the positive one.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;
    bool over = false;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        std::uint64_t digit = static_cast<std::uint64_t>(text[at] - '0');
        if (over || magnitude > (limit - digit) / 10) {
            over = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (over) {
        if (exact) return std::nullopt;
        magnitude = limit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::int64_t> leading_integer(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) ++at;
    return signed_digits(text, at, false);
}

std::optional<std::int64_t> whole_integer(std::string_view text) {
    std::size_t at = 0;
    auto value = signed_digits(text, at, true);
    if (!value || at != text.size()) return std::nullopt;
    return value;
}

}  // namespace tarn
