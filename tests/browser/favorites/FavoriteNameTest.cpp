/*
 * Checks the naming rules for favorites. safe_file_name turns a title into a file name within a
 * byte budget. display_name strips a shortcut's extension, and is_shortcut_name recognizes ".url"
 * in any case.
 */
#include <gtest/gtest.h>

#include "browser/favorites/FavoriteName.h"

namespace pelko {
namespace {

// Slash, colon, backslash, ?, *, <, >, | and control characters are removed, but the double quote
// stays. Invalid UTF-8 is dropped and blanks are trimmed. A result of only one or two dots becomes
// empty.
TEST(FavoriteName, NamesFromTitlesDialogsAndDrops) {
    const std::string long_title = [] {
        std::string text;
        for (int i = 0; i < 300; ++i) text += "\xe3\x81\x82";  // あ, three bytes each
        return text;
    }();
    const struct {
        const char* name;
        std::string text;
        std::string file;
    } cases[] = {
        {"separators", "A/B:C", "ABC"},
        {"every forbidden character", "a\\b?c*d<e>f|g\"h", "abcdefg\"h"},
        {"control characters",
         "a\tb\x01"
         "c\x7f"
         "d\xc2\x85"
         "e\n",
         "abcde"},
        {"Japanese in full", "日本語のページ", "日本語のページ"},
        {"beyond Shift_JIS", "\xf0\x9f\x98\x80 smile \xe4\xb8\xa2", "\xf0\x9f\x98\x80 smile \xe4\xb8\xa2"},
        {"blanks at both ends", "  x y  ", "x y"},
        {"not UTF-8",
         "a\xff"
         "b\xc0\xaf"
         "c\xed\xa0\x80"
         "d\xe3\x81",
         "abcd"},
        {"one dot", ".", ""},
        {"two dots", "..", ""},
        {"dots left after cleaning", " ./. ", ""},
        {"three dots", "...", "..."},
        {"nothing", "", ""},
        {"only forbidden", "//::", ""},
        // 251 bytes are left for the title beside ".url": 83 whole characters.
        {"too long", long_title, long_title.substr(0, 249)},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_file_name(c.text, ".url"), c.file) << c.name;
    // Without an extension all 255 bytes are available, exactly 85 of the three-byte characters,
    // so the cut still falls between characters.
    EXPECT_EQ(safe_file_name(long_title).size(), 255u) << "a folder name has no extension";
}

// Only a final ".url" is removed, only for files, and a name that is just ".url" stays whole.
TEST(FavoriteName, DisplayNamesAndShortcutFiles) {
    EXPECT_EQ(display_name("Pelko.url", false), "Pelko");
    EXPECT_EQ(display_name("a.b.url", false), "a.b");
    EXPECT_EQ(display_name("v1.0", true), "v1.0");
    EXPECT_EQ(display_name(".url", false), ".url");
    EXPECT_TRUE(is_shortcut_name("x.URL"));
    EXPECT_TRUE(is_shortcut_name("x.Url"));
    EXPECT_FALSE(is_shortcut_name("x.urls"));
    EXPECT_FALSE(is_shortcut_name("url"));
}

}  // namespace
}  // namespace pelko
