/*
 * Checks how saved toolbar bands are merged with the bars this browser has and split into rows.
 * `arrange_bands` keeps the saved order, widths and line breaks of known bars, skips unknown names
 * and repeats, and appends missing bars with a break; `band_rows` starts a new row at each break.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/app/BandArrangement.h"

using namespace pelko;

namespace {

// The four native bars, in the order used when nothing is saved.
const std::vector<std::string> kNative = {"Native:MenuBar", "Native:NaviBar", "Native:AddressBar",
                                          "Native:LinkBar"};

// With no saved layout every bar gets a line break, so there is one row per bar.
TEST(BandArrangement, NothingSavedPutsEachBarOnARow) {
    const BandLayout bands = arrange_bands({}, kNative);
    ASSERT_EQ(bands.size(), 4u);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].name, kNative[i]);
        EXPECT_TRUE(bands[i].line_break);
    }
    EXPECT_EQ(band_rows(bands).size(), 4u);
}

// Names match exactly, so "native:navibar" is unknown and NaviBar is appended last with width 0
// and a break; the negative width of LinkBar becomes 0. MenuBar and AddressBar share row 0,
// LinkBar is row 1 and NaviBar row 2.
TEST(BandArrangement, SavedOrderWidthsAndBreaksUnknownIgnoredMissingAppended) {
    const BandLayout saved = {
        {"Native:MenuBar", 300, true},
        {"Native:AddressBar", 500, false},   // shares the menu bar's row
        {"SomeVendor Toolbar", 120, true},   // no such bar here
        {"Native:MenuBar", 10, true},        // mentioned twice: the first counts
        {"native:navibar", 200, true},       // names are exact
        {"Native:LinkBar", -5, true},
    };
    const BandLayout bands = arrange_bands(saved, kNative);
    const BandLayout expected = {
        {"Native:MenuBar", 300, true},
        {"Native:AddressBar", 500, false},
        {"Native:LinkBar", 0, true},
        {"Native:NaviBar", 0, true},
    };
    EXPECT_EQ(bands, expected);
    const std::vector<BandLayout> rows = band_rows(bands);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[2][0].name, "Native:NaviBar");
}

// The first band begins the first row even without a break, and the second band, also without one,
// joins it.
TEST(BandArrangement, TheFirstBandStartsARowWithoutABreak) {
    const std::vector<BandLayout> rows = band_rows({{"a", 1, false}, {"b", 2, false}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 2u);
}

}  // namespace
