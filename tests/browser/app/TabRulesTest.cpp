/*
 * Tests small pure rules used by the tab code: moving one level up an address, allowing popups,
 * bounding lock widths, choosing a new tab for a navigation, turning menu text into mnemonic
 * labels, and building shortcut files for dragged tabs.
 */
#include <gtest/gtest.h>

#include "browser/app/InternetShortcut.h"
#include "browser/favorites/InternetShortcut.h"
#include "browser/app/MenuText.h"
#include "browser/app/TabRules.h"

using namespace pelko;

namespace {

TEST(TabRules, UpOneLevel) {
    const struct {
        const char* address;
        const char* up;  // null: stays
    } cases[] = {
        {"http://host/dir/sub/", "http://host/dir"},
        {"http://host/dir/sub", "http://host/dir"},
        {"http://host/dir", "http://host"},
        {"http://host/", nullptr},
        {"http://host", nullptr},
        {"file:///home/u/a.html", "file:///home/u"},
        {"file:///a", nullptr},  // one slash left of "//": what remains would be "file://"
        {"http://host/a?x=/y", "http://host/a?x="},
        {"/", nullptr},
        {"", nullptr},
        {"noslash", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> up = up_one_level(c.address);
        if (c.up == nullptr)
            EXPECT_FALSE(up) << c.address << " -> " << up.value_or("");
        else
            EXPECT_EQ(up.value_or("(none)"), c.up) << c.address;
    }
}

// With blocking on, a popup needs a release time and now minus release of at most 50, taken modulo
// 2^32: from 0xFFFFFFF0 to 20 is 16 + 20 = 36 ms, which is allowed.
TEST(TabRules, PopupsWithin50MsOfAClick) {
    const struct {
        bool block;
        std::optional<std::uint32_t> release;
        std::uint32_t now;
        bool allowed;
    } cases[] = {
        {false, std::nullopt, 1000, true},
        {true, std::nullopt, 1000, false},
        {true, 1000, 1040, true},
        {true, 1000, 1050, true},
        {true, 1000, 1051, false},
        {true, 1000, 1060, false},
        {true, 0xFFFFFFF0u, 20, true},  // across the wrap of the tick count: 36 ms
        {true, 0xFFFFFFF0u, 60, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popup_allowed(c.block, c.release, c.now), c.allowed) << c.now;
}

// The width is kept up to 16384; zero, negative widths and anything larger give 0.
TEST(TabRules, LockWidthBounds) {
    EXPECT_EQ(lock_width_for(900), 900);
    EXPECT_EQ(lock_width_for(16384), 16384);
    EXPECT_EQ(lock_width_for(16385), 0);
    EXPECT_EQ(lock_width_for(0), 0);
    EXPECT_EQ(lock_width_for(-2000), 0);
}

// A new tab is opened only when both flags are set and the kind is LinkOrForm or Requested.
TEST(TabRules, NavigationLock) {
    using K = NavigationKind;
    for (K kind : {K::LinkOrForm, K::Requested, K::Reload, K::BackForward, K::Automatic}) {
        EXPECT_FALSE(opens_in_new_tab(false, true, kind));
        EXPECT_FALSE(opens_in_new_tab(true, false, kind));  // no page yet: restoring or redirecting
    }
    EXPECT_TRUE(opens_in_new_tab(true, true, K::LinkOrForm));
    EXPECT_TRUE(opens_in_new_tab(true, true, K::Requested));
    EXPECT_FALSE(opens_in_new_tab(true, true, K::Reload));  // an automatic reload stays in the tab
    EXPECT_FALSE(opens_in_new_tab(true, true, K::BackForward));
    EXPECT_FALSE(opens_in_new_tab(true, true, K::Automatic));
}

// "&X" becomes "_X", "&&" becomes "&", "_" is doubled, a trailing lone "&" stays and a tab becomes
// a space; literal_label only doubles underscores.
TEST(WindowText, MenuLabels) {
    EXPECT_EQ(mnemonic_label("閲覧モード\t(&N)"), "閲覧モード (_N)");
    EXPECT_EQ(mnemonic_label("お気に入りの整理(&O)..."), "お気に入りの整理(_O)...");
    EXPECT_EQ(mnemonic_label("A&&B_C"), "A&B__C");
    EXPECT_EQ(mnemonic_label("end&"), "end&");
    EXPECT_EQ(literal_label("a_b"), "a__b");
}

TEST(WindowText, ShortcutsForDraggedTabs) {
    EXPECT_EQ(shortcut_bytes("http://h/"),
              "[DEFAULT]\r\nBASEURL=http://h/\r\n[InternetShortcut]\r\nURL=http://h/\r\n");
    EXPECT_EQ(shortcut_file_name("A/B:C", "x"), "ABC.url");
    EXPECT_EQ(shortcut_file_name("a\\b?c*d<e>f|g\"", "x"), "abcdefg\".url");
    EXPECT_EQ(shortcut_file_name("//::", "http://h/"), "httph.url");
    EXPECT_EQ(shortcut_file_name("..", ""), "page.url");
    // A Shift_JIS trail byte 0x5C ("表" is 0x95 0x5C) is part of its character.
    EXPECT_EQ(shortcut_file_name("\x95\x5C/", "x", true), "\x95\x5C.url");
}

}  // namespace
