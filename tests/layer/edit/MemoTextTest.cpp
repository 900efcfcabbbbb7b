#include <gtest/gtest.h>

#include "foundation/util/ShiftJis.h"
#include "layer/edit/MemoText.h"

namespace {

TEST(MemoText, WhatIsTypedIsStoredInShiftJisWithReferencesAndReadsBackAsTyped) {
    const std::string a = tarn::to_sjis("あ");
    struct Case {
        std::string typed;  // UTF-8, as the editor gives it
        std::string stored;
    } cases[] = {
        {"plain", "plain"},
        {"あ", a},
        {"한", "&#54620;"},                             // Korean: not in Shift_JIS
        {"\xF0\x9F\x98\x80", "&#128512;"},              // an emoji
        {"a\nb\n", "a\r\nb\r\n"},                       // lines end in CR LF
        {"a\r\nb", "a\r\nb"},                           // no doubled CR
        {"&#65;", "&#38;#65;"},                         // a typed reference stays text
        {"&#38;", "&#38;#38;"},
        {"& #&", "& #&"},                               // "&" alone needs nothing
        {"&&#x41;", "&&#38;#x41;"},
        {"あ&#한", a + "&#38;#&#54620;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layer::stored_text(c.typed), c.stored) << c.typed;
        std::string expected_back = c.typed;
        for (std::size_t p; (p = expected_back.find("\r\n")) != std::string::npos;) expected_back.erase(p, 1);
        EXPECT_EQ(layer::editable_text(c.stored), expected_back) << c.typed;
    }
}

TEST(MemoText, CharactersThatWouldNotReadBackTheSameAreKeptAsReferences) {
    // Characters the code page maps onto another one (a wave dash, a minus sign) come back
    // as what was typed, whichever way the converter maps them.
    for (const char* typed : {"〜", "−", "‖", "¢", "～"}) EXPECT_EQ(layer::editable_text(layer::stored_text(typed)), typed);
    EXPECT_EQ(layer::stored_text("a\xFF" "b"), "a?b") << "bytes that are not UTF-8";
    EXPECT_EQ(layer::editable_text("x&#0;y"), "x&#0;y") << "a reference to no character stays as written";
}

}  // namespace
