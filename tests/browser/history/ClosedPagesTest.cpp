/*
 * Checks ClosedPages, which works on a vector the caller owns and keeps closed tabs newest first,
 * cut to kMaxPages, both when a page is added and when it is built from a longer list, and reads
 * them through last() and at() without removing anything.
 */
#include <gtest/gtest.h>

#include "browser/history/ClosedPages.h"

namespace pelko {
namespace {

TEST(ClosedPages, TwentyOneClosedTabsLeaveTheLastTwentyNewestFirst) {
    std::vector<ClosedTabEntry> list;
    // ClosedPages changes this vector in place, so the checks read list directly.
    ClosedPages pages(list);
    EXPECT_FALSE(pages.last());
    for (int i = 1; i <= 21; ++i)
        pages.AddClosedPage("Page " + std::to_string(i), "http://" + std::to_string(i) + ".test/");
    ASSERT_EQ(list.size(), ClosedPages::kMaxPages);
    EXPECT_EQ(list.front(), (ClosedTabEntry{"Page 21", "http://21.test/"}));
    EXPECT_EQ(list.back(), (ClosedTabEntry{"Page 2", "http://2.test/"}));
    // "最後に閉じたページ" opens the 21st page, and opening removes nothing.
    EXPECT_EQ(pages.last()->url, "http://21.test/");
    EXPECT_EQ(pages.last()->url, "http://21.test/");
    EXPECT_EQ(pages.at(19)->url, "http://2.test/");
    // Index 20 is past the twenty kept entries, so at() returns nothing.
    EXPECT_FALSE(pages.at(20));
}

TEST(ClosedPages, ALongerListFromTheSettingsFileIsCut) {
    std::vector<ClosedTabEntry> list(500, ClosedTabEntry{"t", "http://x.test/"});
    // The cut happens in the constructor, before any page is added.
    ClosedPages pages(list);
    EXPECT_EQ(list.size(), ClosedPages::kMaxPages);
}

}  // namespace
}  // namespace pelko
