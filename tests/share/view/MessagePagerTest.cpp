/*
 * Drives share::MessagePager through a list of three messages, newest first. The pager opens at
 * index 0 and older() walks toward the end, where it stops. newer() walks back, and replace()
 * returns to index 0 of the new list.
 */
#include <gtest/gtest.h>

#include "share/view/MessagePager.h"

namespace {

TEST(MessagePager, StartsAtTheNewestAndOlderTwiceReachesTheOldest) {
    share::MessagePager pager;
    EXPECT_TRUE(pager.empty());
    EXPECT_FALSE(pager.can_go_older());
    EXPECT_FALSE(pager.can_go_newer());

    pager.replace({{"c", "me", "newest"}, {"b", "me", "middle"}, {"a", "me", "oldest"}});
    EXPECT_EQ(pager.shown().text, "newest");
    EXPECT_FALSE(pager.can_go_newer());
    EXPECT_TRUE(pager.can_go_older());
    pager.older();
    pager.older();
    EXPECT_EQ(pager.shown().text, "oldest");
    EXPECT_FALSE(pager.can_go_older());
    pager.older();  // disabled: stays
    // Index 2 is the last of three entries, so the ignored older() left the pager where it was.
    EXPECT_EQ(pager.index(), 2u);
    pager.newer();
    EXPECT_EQ(pager.shown().sender, "b");

    // A new delivery replaces the list and shows its newest.
    pager.replace({{"d", "me", "new"}});
    EXPECT_EQ(pager.index(), 0u);
    EXPECT_EQ(pager.shown().text, "new");
    EXPECT_FALSE(pager.can_go_older());
}

}  // namespace
