/*
 * Builds a gesture index from pairs of gesture text and position and checks that it answers the
 * first position given for each text and -1 for empty or unknown text. It also checks that default
 * settings arrive with each built-in gesture already indexed at its own place.
 */
#include <gtest/gtest.h>

#include "browser/settings/AppSettings.h"
#include "browser/settings/GestureIndex.h"

using namespace pelko;

TEST(GestureIndex, FindsTheFirstPositionOfEachText) {
    GestureIndex index;
    // Position 7 repeats the first text, so find must keep 0 and not the later entry.
    index.rebuild({{"\x81\xAB", 0}, {"\x81\xA9", 1}, {"\x81\xAB", 7}});
    EXPECT_EQ(index.find("\x81\xAB"), 0) << "a repeated gesture maps to its first entry";
    EXPECT_EQ(index.find("\x81\xA9"), 1);
    EXPECT_EQ(index.find(""), -1);
    EXPECT_EQ(index.find("\x81\xAA"), -1);
    // An empty list must leave nothing behind from the earlier build.
    index.rebuild({});
    EXPECT_EQ(index.find("\x81\xAB"), -1) << "rebuilding forgets the old list";
}

TEST(GestureIndex, DefaultSettingsIndexTheBuiltInGestures) {
    AppSettings s;
    ASSERT_EQ(s.gestures.size(), 6u);
    for (std::size_t i = 0; i < s.gestures.size(); ++i)
        EXPECT_EQ(s.gesture_index.find(s.gestures[i].gesture), int(i));
    EXPECT_EQ(s.gesture_index.find("\x81\xAA\x81\xA9"), 3) << "up-left";
}
