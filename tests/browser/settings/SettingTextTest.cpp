#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/settings/SettingText.h"

using namespace pelko;

TEST(SettingText, EachCharacterHasItsToken) {
    struct Case {
        std::string plain;
        std::string escaped;
    };
    const std::vector<Case> cases = {
        {"&<>\"' -_.", "%AND%%L%%G%%DQ%%SQ%%SP%%H%%U%%D%"},
        {"http://a.b/c_d-e?x=1&y='2'", "http://a%D%b/c%U%d%H%e?x=1%AND%y=%SQ%2%SQ%"},
        {"100% sure", "100%%SP%sure"},  // a percent sign stays as it is
        {"", ""},
        // The second byte of "ダ" (0x83 0x5F) is an underscore byte; "表" ends in a backslash byte.
        {"\x83\x5F_\x95\x5C.", "\x83\x5F%U%\x95\x5C%D%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeSettingText(c.plain), c.escaped) << c.plain;
        EXPECT_EQ(UnescapeSettingText(c.escaped), c.plain) << c.escaped;
    }
}

TEST(SettingText, TokensAlreadyInTheTextComeBackAsCharacters) {
    EXPECT_EQ(UnescapeSettingText(EscapeSettingText("%SP%")), " ");
    // Unescaping goes token by token in table order, the ampersand first.
    EXPECT_EQ(UnescapeSettingText("%L%AND%"), "%L&");
}
