#include <gtest/gtest.h>

#include "browser/app/TabList.h"

using namespace pelko;

namespace {

using Ids = std::vector<TabId>;

TabList five_tabs() {
    TabList list;
    for (TabId id = 1; id <= 5; ++id) {
        list.add(id);
        list.activate(id);
    }
    return list;
}

TEST(TabList, ANewTabGoesAfterItsOpener) {
    TabList list = five_tabs();
    list.add(6, 2);  // a link of the second of five tabs
    EXPECT_EQ(list.index_of(6), 2);
    list.add(7, 2);  // the next one goes directly after the opener again
    EXPECT_EQ(list.strip_order(), (Ids{1, 2, 7, 6, 3, 4, 5}));
    list.add(8, 99);  // an opener that is gone: at the end
    list.add(9);
    EXPECT_EQ(list.strip_order(), (Ids{1, 2, 7, 6, 3, 4, 5, 8, 9}));
    list.add(3, 1);  // an id already there changes nothing
    EXPECT_EQ(list.size(), 9u);
}

TEST(TabList, ActivationOrderIsMostRecentFirst) {
    TabList list = five_tabs();
    EXPECT_EQ(list.activation_order(), (Ids{5, 4, 3, 2, 1}));
    list.activate(2);
    list.add(6);  // not activated yet: last
    EXPECT_EQ(list.activation_order(), (Ids{2, 5, 4, 3, 1, 6}));
    EXPECT_EQ(list.active(), 2u);
    list.remove(2);
    EXPECT_EQ(list.active(), 5u);
    EXPECT_EQ(list.strip_order(), (Ids{1, 3, 4, 5, 6}));
    list.activate(42);  // unknown: nothing
    EXPECT_EQ(list.active(), 5u);
}

TEST(TabList, ClosingRanges) {
    TabList list = five_tabs();
    EXPECT_EQ(list.right_of(5), Ids{});  // right of the last tab: nothing
    EXPECT_EQ(list.left_of(1), Ids{});
    EXPECT_EQ(list.right_of(2), (Ids{3, 4, 5}));
    EXPECT_EQ(list.left_of(3), (Ids{1, 2}));
    EXPECT_EQ(list.others_than(3), (Ids{1, 2, 4, 5}));
    EXPECT_EQ(list.others_than(9), Ids{});
    EXPECT_EQ(list.right_of(9), Ids{});
}

}  // namespace

TEST(TabList, SteppingGoesRoundTheStrip) {
    TabList list = five_tabs();
    const struct {
        TabId from;
        int step;
        std::optional<TabId> expected;
    } cases[] = {
        {3, 1, 4}, {3, -1, 2}, {5, 1, 1}, {1, -1, 5}, {2, 12, 4}, {2, -12, 5}, {4, 0, 4}, {99, 1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(list.step_from(c.from, c.step), c.expected) << c.from << " " << c.step;
    TabList one;
    one.add(7);
    EXPECT_EQ(one.step_from(7, -1), 7u);
}
