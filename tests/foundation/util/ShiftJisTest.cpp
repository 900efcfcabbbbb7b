#include <gtest/gtest.h>

#include "foundation/util/ShiftJis.h"

using namespace tarn;

TEST(ShiftJis, RoundTripsJapaneseAndAscii) {
    const std::string utf8 = "メモ: ①表示 ~\\ abc";
    auto sjis = try_to_sjis(utf8);
    ASSERT_TRUE(sjis.has_value());
    EXPECT_EQ(sjis->substr(0, 4), "\x83\x81\x83\x82");
    auto back = try_to_utf8(*sjis);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, utf8);
    EXPECT_EQ(to_utf8("\x95\x5C"), "表") << "second byte 0x5C is part of the character";
}

TEST(ShiftJis, InvalidInputIsReportedOrReplacedNeverCut) {
    // A lone lead byte at the end, and an invalid pair in the middle.
    EXPECT_FALSE(try_to_utf8("ab\x83").has_value());
    EXPECT_EQ(to_utf8("ab\x83"), "ab\xEF\xBF\xBD");
    EXPECT_FALSE(try_to_utf8("a\x81\x20z").has_value());
    std::string lossy = to_utf8("a\x81\x20z");
    EXPECT_EQ(lossy.front(), 'a');
    EXPECT_EQ(lossy.back(), 'z') << "text after the bad byte is kept";
    // UTF-8 that is invalid, or a character code page 932 has no place for.
    EXPECT_FALSE(try_to_sjis("a\xC3").has_value());
    EXPECT_FALSE(try_to_sjis("😀").has_value());
    EXPECT_EQ(to_sjis("a😀b"), "a?b");
    EXPECT_EQ(to_sjis("\xFF" "x"), "?x");
}

TEST(ShiftJis, LeadBytes) {
    EXPECT_TRUE(is_sjis_lead_byte(0x81));
    EXPECT_TRUE(is_sjis_lead_byte(0x9F));
    EXPECT_TRUE(is_sjis_lead_byte(0xE0));
    EXPECT_TRUE(is_sjis_lead_byte(0xFC));
    EXPECT_FALSE(is_sjis_lead_byte(0xA0));  // half-width katakana stand alone
    EXPECT_FALSE(is_sjis_lead_byte(0x5C));
}

TEST(ShiftJis, ReferencesKeepWhatShiftJisCannotHold) {
    const struct {
        const char* utf8;
        const char* sjis;
    } cases[] = {
        {"abc", "abc"},
        {"\xE6\x97\xA5", "\x93\xFA"},                               // 日 is Shift_JIS
        {"\xED\x95\x9C", "&#54620;"},                               // 한
        {"a\xF0\x9F\x98\x80" "b", "a&#128512;b"},                   // 😀 between ASCII
        {"\xE6\x97\xA5 \xF0\x9F\x98\x80", "\x93\xFA &#128512;"},
        {"\xE3" "A", "?A"},                                         // a cut sequence
        {"\xF0\x9F", "??"},
    };
    for (const auto& c : cases) EXPECT_EQ(tarn::to_sjis_with_references(c.utf8), c.sjis) << c.utf8;
}
