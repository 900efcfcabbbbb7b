#include <gtest/gtest.h>

#include "browser/app/WebProcessGroups.h"

namespace pelko {
namespace {

// Adds a tab where the groups say a new tab goes; returns the tab it shares with.
std::optional<TabId> open(WebProcessGroups& groups, TabId tab) {
    const std::optional<TabId> beside = groups.process_to_share();
    groups.add(tab, beside);
    return beside;
}

TEST(WebProcessGroups, TabsFillAProcessBeforeTheNextOneStarts) {
    WebProcessGroups groups(3);
    EXPECT_EQ(open(groups, 1), std::nullopt) << "the first tab starts a process";
    EXPECT_EQ(open(groups, 2), std::optional<TabId>(1));
    EXPECT_EQ(open(groups, 3), std::optional<TabId>(1));
    EXPECT_EQ(open(groups, 4), std::nullopt) << "the first process is full";
    EXPECT_EQ(open(groups, 5), std::optional<TabId>(4));
    EXPECT_EQ(groups.processes(), 2u);

    // A closed tab leaves room where it was; the fuller process is filled first.
    groups.remove(2);
    groups.remove(5);
    EXPECT_EQ(open(groups, 6), std::optional<TabId>(1));
    EXPECT_EQ(open(groups, 7), std::optional<TabId>(4));
    // A process whose tabs have all gone is gone.
    groups.remove(4);
    groups.remove(7);
    EXPECT_EQ(groups.processes(), 1u);
    EXPECT_EQ(open(groups, 8), std::nullopt);
}

TEST(WebProcessGroups, APageOpenedTabStaysBesideItsOpenerEvenInAFullProcess) {
    WebProcessGroups groups(2);
    open(groups, 1);
    open(groups, 2);
    groups.add(3, 2);
    EXPECT_EQ(groups.processes(), 1u);
    EXPECT_EQ(open(groups, 4), std::nullopt) << "three tabs in a process of two: no room";
    // An opener not known here: a process of its own.
    groups.add(5, 99);
    EXPECT_EQ(groups.processes(), 3u);
    // Removing unknown tabs or a tab twice changes nothing.
    groups.remove(99);
    groups.remove(5);
    groups.remove(5);
    EXPECT_EQ(groups.processes(), 2u);
    EXPECT_EQ(open(groups, 6), std::optional<TabId>(4));
}

TEST(WebProcessGroups, ACapOfZeroStillGivesEveryTabAProcess) {
    WebProcessGroups groups(0);
    EXPECT_EQ(open(groups, 1), std::nullopt);
    EXPECT_EQ(open(groups, 2), std::nullopt);
    EXPECT_EQ(groups.processes(), 2u);
}

}  // namespace
}  // namespace pelko
