/*
 * Tests two integer readers and a clamp. leading_integer takes the number at the start of the text
 * after blanks, ignores any tail and saturates at the int64 limits; whole_integer accepts only
 * text that is nothing but the number and refuses overflow. clamp_to pins a value into a range.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundation/util/Integer.h"

using tarn::leading_integer;
using tarn::whole_integer;

TEST(Integer, LeadingAndWholeReadings) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        std::optional<std::int64_t> leading;
        std::optional<std::int64_t> whole;
    } cases[] = {
        {"42", 42, 42},
        {"-7", -7, -7},
        {"+7", 7, 7},
        {"  12abc", 12, std::nullopt},     // blanks and a tail: a settings value, not an argument
        {"7days", 7, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
        {"9223372036854775807", kMax, kMax},
        {"9223372036854775808", kMax, std::nullopt},   // saturates, or is refused
        {"-9223372036854775808", kMin, kMin},
        {"-99999999999999999999999", kMin, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leading_integer(c.text), c.leading) << c.text;
        EXPECT_EQ(whole_integer(c.text), c.whole) << c.text;
    }
    // 5 above the range 1 to 3 gives 3, and -5 below it gives 1.
    EXPECT_EQ(tarn::clamp_to(5, 1, 3), 3);
    EXPECT_EQ(tarn::clamp_to(-5, 1, 3), 1);
}
