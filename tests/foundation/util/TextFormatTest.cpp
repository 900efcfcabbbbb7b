/*
 * Checks that append_text adds floats and doubles with six decimals and ints and chars as written,
 * and that format_text returns a long result whole.
 */
#include <gtest/gtest.h>

#include "foundation/util/TextFormat.h"

using namespace tarn;

TEST(TextFormat, NumbersAppendWithTheirFormats) {
    std::string text = "v=";
    append_text(text, 0.5f);
    append_text(text, ',');
    append_text(text, -12);
    append_text(text, ',');
    append_text(text, 2.0);
    EXPECT_EQ(text, "v=0.500000,-12,2.000000");
}

TEST(TextFormat, LongResultsAreProducedWhole) {
    std::string word(1000, 'w');
    std::string text = format_text("[%s|%d]", word.c_str(), 7);
    // The 1000 w's plus '[', '|', '7' and ']' make 1004 bytes.
    EXPECT_EQ(text.size(), 1000u + 4u);
    EXPECT_EQ(text.substr(text.size() - 3), "|7]");
}
