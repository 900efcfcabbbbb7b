/*
 * Runs up_one_level_address over a table of addresses. The expected results cut at the last slash
 * that stands alone, after dropping one trailing slash. No result is expected when no such slash
 * exists or only an empty prefix would remain.
 */
#include <gtest/gtest.h>

#include "browser/app/UpOneLevel.h"

using pelko::up_one_level_address;

TEST(UpOneLevel, GoesUpToTheTextBeforeTheLastSingleSlash) {
    struct Case {
        const char* address;
        std::optional<std::string> up;
    };
    const Case cases[] = {
        {"http://host/dir/sub/", "http://host/dir"},
        {"http://host/dir/sub", "http://host/dir"},
        {"http://host/dir", "http://host"},
        {"http://host/", std::nullopt},
        {"http://host", std::nullopt},
        {"file:///home/u/a.html", "file:///home/u"},
        {"file:///home", std::nullopt},
        {"http://host/a?x=//y/z", "http://host/a?x=//y"},
        {"/", std::nullopt},
        {"/top", std::nullopt},
        {"a/b", "a"},
        {"", std::nullopt},
        {"//", std::nullopt},
        {"http://host/\x95\x5C/x", "http://host/\x95\x5C"},  // a double-byte character before the slash
    };
    // The address is streamed into each failure message so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(up_one_level_address(c.address), c.up) << c.address;
}
