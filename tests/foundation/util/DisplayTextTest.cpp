// Memo text as shown: Shift_JIS and numeric character references to UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "foundation/util/DisplayText.h"

TEST(DisplayText, ShiftJisAndCharacterReferencesBecomeTheCharacters) {
    struct Case {
        std::string sjis, shown;
    } cases[] = {
        {"\x82\xa0", "\xe3\x81\x82"},  // あ
        {"A&#12354;B",
         "A\xe3\x81\x82"
         "B"},                                                               // a reference to あ
        {"&#x1F600;", "\xf0\x9f\x98\x80"},                                   // outside Shift_JIS
        {"&#0;&#xD800;&#1114112;&#;&#12", "&#0;&#xD800;&#1114112;&#;&#12"},  // no character: kept
        {"&amp;&#65", "&amp;&#65"},
    };
    for (const Case& c : cases) EXPECT_EQ(tarn::display_text(c.sjis), c.shown) << c.sjis;
}
