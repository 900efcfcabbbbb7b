/*
 * Tests SecurityChoices, the boxes of the security page, against the flag word stored in the
 * settings: from_flags reads the boxes out of the flags and to_flags puts them back.
 */
#include <gtest/gtest.h>

#include "browser/prefs/SecurityChoices.h"
#include "browser/settings/AppSettings.h"

using pelko::SecurityChoices;

TEST(SecurityChoices, TheDefaultFlagsCheckEveryBoxButTheLast) {
    const SecurityChoices c = SecurityChoices::from_flags(pelko::AppSettings().security_flags);
    EXPECT_EQ(c, SecurityChoices{});
    // The defaults set 0x10, 0x20 and 0x40, the bits of the three boxes that are set while
    // checked.
    EXPECT_EQ(c.to_flags(), 0x70u);
}

TEST(SecurityChoices, EachBoxHasItsBit) {
    struct Case {
        bool SecurityChoices::*box;
        std::uint32_t flags_when_flipped;  // from the defaults
    };
    // From 0x70, flipping play_sounds clears 0x40 to give 0x30, while flipping run_scripts adds
    // 0x80 to give 0xF0; bits 0x80 to 0x400 are set while their box is unchecked, and 0x40000000
    // while no_authentication_dialogs is checked.
    const Case cases[] = {
        {&SecurityChoices::play_sounds, 0x30},
        {&SecurityChoices::play_videos, 0x50},
        {&SecurityChoices::download_images, 0x60},
        {&SecurityChoices::run_scripts, 0xF0},
        {&SecurityChoices::run_java, 0x170},
        {&SecurityChoices::run_activex, 0x270},
        {&SecurityChoices::download_activex, 0x470},
        {&SecurityChoices::no_authentication_dialogs, 0x40000070},
    };
    for (const Case& c : cases) {
        SecurityChoices choices;
        choices.*c.box = !(choices.*c.box);
        EXPECT_EQ(choices.to_flags(), c.flags_when_flipped);
        EXPECT_EQ(SecurityChoices::from_flags(c.flags_when_flipped), choices)
            << std::hex << c.flags_when_flipped;
    }
}

TEST(SecurityChoices, BitsWithoutABoxAreNotKept) {
    // Only the eight box bits survive: 0x7F0 and 0x40000000.
    EXPECT_EQ(SecurityChoices::from_flags(0xFFFFFFFFu).to_flags(), 0x400007F0u);
    EXPECT_EQ(SecurityChoices::from_flags(0).to_flags(), 0u);
}
