/*
 * PathOrder keeps paths in order without repeats: decode reads them from lines of text, dropping
 * empty lines and later repeats, and encode writes each path followed by a line feed. save and
 * load go through a file system object, which lets the test make renames fail. The tests check
 * that decode and encode round-trip whatever the line ends, that reordering, renaming and removal
 * keep the other entries in place, and that a failed save leaves the old file as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/favorites/PathOrder.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace pelko {
namespace {

using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::write_file_bytes;

TEST(PathOrder, FileLinesAreReadWholeAndWrittenWithLineFeeds) {
    const std::string long_path = "/fav/" + std::string(5000, 'x') + ".url";
    PathOrder order;
    // The repeated /fav/a.url keeps only its first place, the empty line is dropped, and the last
    // line needs no line end.
    order.decode("/fav/a.url\n\n/fav/b\n" + long_path + "\n/fav/a.url\n/fav/last.url");
    EXPECT_EQ(order.paths(), (std::vector<std::string>{"/fav/a.url", "/fav/b", long_path, "/fav/last.url"}));
    EXPECT_EQ(order.encode(), "/fav/a.url\n/fav/b\n" + long_path + "\n/fav/last.url\n");

    // A name holding a line end cannot be kept in a file of lines.
    order.append("/fav/two\nlines.url");
    // The new path is left out, so the written text is the same as before.
    EXPECT_EQ(order.encode(), "/fav/a.url\n/fav/b\n" + long_path + "\n/fav/last.url\n");
}

TEST(PathOrder, WhatIsReadIsWhatIsWrittenWhateverTheLineEnds) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> paths;
        std::string written;
    };
    // One or more CRs before a LF, or at the end of the text, count as part of the line end; a CR
    // in the middle of a name stays in the name.
    const std::vector<Case> cases = {
        {"CR LF", "/f/a.url\r\n/f/b\r\n", {"/f/a.url", "/f/b"}, "/f/a.url\n/f/b\n"},
        {"CR LF, last line open", "/f/a.url\r\n/f/b\r", {"/f/a.url", "/f/b"}, "/f/a.url\n/f/b\n"},
        {"mixed, the same path twice", "/f/a.url\r\n/f/a.url\n", {"/f/a.url"}, "/f/a.url\n"},
        {"several CRs", "/f/a.url\r\r\n", {"/f/a.url"}, "/f/a.url\n"},
        {"a line of CRs only", "\r\n\r\r\n/f/a.url\n", {"/f/a.url"}, "/f/a.url\n"},
        {"a CR inside a name", "/f/a\rb.url\r\n", {"/f/a\rb.url"}, "/f/a\rb.url\n"},
    };
    for (const Case& c : cases) {
        PathOrder order;
        order.decode(c.file);
        EXPECT_EQ(order.paths(), c.paths) << c.name;
        EXPECT_EQ(order.encode(), c.written) << c.name;
        // Decoding the written text again must give the same paths.
        PathOrder again;
        again.decode(order.encode());
        EXPECT_EQ(again.paths(), order.paths()) << c.name;
    }

    // A name that would not read back as itself is not written.
    PathOrder order;
    // A trailing CR would be stripped on reading, so encode skips this path.
    order.append("/f/ends in CR\r");
    order.append("/f/a.url");
    EXPECT_EQ(order.encode(), "/f/a.url\n");
}

TEST(PathOrder, RenamesMovesAndRemovalsKeepTheOtherPlaces) {
    PathOrder order;
    order.decode("/f/a.url\n/f/dir\n/f/dir/x.url\n/f/dir2/y.url\n/f/b.url\n");
    // Paths beneath /f/dir are renamed with it, but /f/dir2 only shares the prefix and stays.
    order.rename("/f/dir", "/f/renamed");
    EXPECT_EQ(order.paths(), (std::vector<std::string>{"/f/a.url", "/f/renamed", "/f/renamed/x.url",
                                                       "/f/dir2/y.url", "/f/b.url"}));
    // b moves to the front, then a moves to just after y, which puts it at the end.
    order.move_before("/f/b.url", "/f/a.url");
    order.move_after("/f/a.url", "/f/dir2/y.url");
    EXPECT_EQ(order.paths(), (std::vector<std::string>{"/f/b.url", "/f/renamed", "/f/renamed/x.url",
                                                       "/f/dir2/y.url", "/f/a.url"}));
    // A path not yet in the order, placed before one that is absent, goes at the end.
    order.move_before("/f/new.url", "/f/absent.url");
    EXPECT_EQ(order.paths().back(), "/f/new.url");
    // Forgetting /f/renamed also drops /f/renamed/x.url beneath it.
    order.forget("/f/renamed");
    order.forget("/f/new.url");
    EXPECT_EQ(order.paths(), (std::vector<std::string>{"/f/b.url", "/f/dir2/y.url", "/f/a.url"}));
    // A rename onto a path in the order leaves it once.
    order.rename("/f/b.url", "/f/a.url");
    // The renamed entry keeps b's first place and the earlier a entry is removed.
    EXPECT_EQ(order.paths(), (std::vector<std::string>{"/f/a.url", "/f/dir2/y.url"}));
}

TEST(PathOrder, SaveAndLoadWithAFailedSaveKeepingTheOldFile) {
    TempDir dir;
    const std::string file = dir.file("favorite.dat");
    testing_support::FaultyFileSystem fs;
    PathOrder order;
    order.append("/f/a.url");
    ASSERT_TRUE(order.save(fs, file));
    EXPECT_EQ(read_file_bytes(file), "/f/a.url\n");

    order.append("/f/b.url");
    // With renames failing, save must answer false.
    fs.renames_fail = true;
    EXPECT_FALSE(order.save(fs, file));
    EXPECT_EQ(read_file_bytes(file), "/f/a.url\n");
    // Only the old file remains, so the failed save left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    PathOrder loaded;
    ASSERT_TRUE(loaded.load(fs, file));
    EXPECT_EQ(loaded.paths(), (std::vector<std::string>{"/f/a.url"}));
    // A failed load answers false and empties the order instead of keeping the earlier paths.
    EXPECT_FALSE(loaded.load(fs, dir.file("absent.dat")));
    EXPECT_TRUE(loaded.paths().empty());
}

}  // namespace
}  // namespace pelko
