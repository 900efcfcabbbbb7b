/*
 * Checks how a favorites folder is listed. ListFolder shows folders and shortcuts: paths in the
 * PathOrder first, in that order, then unlisted ones by name. It appends those unlisted paths to
 * the order so they keep their place later. link_entries lists files of any kind but no folders,
 * and drops vanished paths from the order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/favorites/FolderListing.h"
#include "support/TempDir.h"

namespace pelko {
namespace {

using testing_support::TempDir;
using testing_support::write_file_bytes;

// Marks folders with a trailing "/", so one list of strings shows both the name and the kind.
std::vector<std::string> names_of(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) names.push_back(entry.name + (entry.is_folder ? "/" : ""));
    return names;
}

class FolderListing : public ::testing::Test {
protected:
    // A name ending in "/" becomes a folder, and anything else a file with shortcut content.
    std::string make(const std::string& name) {
        const std::string path = dir.file(name);
        if (name.back() == '/') {
            std::filesystem::create_directories(path);
        } else {
            write_file_bytes(path, "[InternetShortcut]\r\nURL=http://x.test/\r\n");
        }
        return path;
    }

    TempDir dir;
};

// notes.txt and the temporary file are not listed. gone.url stays in the order though its file is
// missing. a.url and c.URL are appended after the ordered entries.
TEST_F(FolderListing, OrderedEntriesFirstThenNewOnesAppendedInNameOrder) {
    for (const char* name : {"b.url", "a.url", "Folder/", "c.URL", "notes.txt", "z.url.tmp-12-3"}) make(name);
    PathOrder order;
    order.decode(dir.file("b.url") + "\n" + dir.file("gone.url") + "\n" + dir.file("Folder") + "\n");
    EXPECT_EQ(names_of(ListFolder(dir.path(), order)), (std::vector<std::string>{"b", "Folder/", "a", "c"}));
    EXPECT_EQ(order.paths(),
              (std::vector<std::string>{dir.file("b.url"), dir.file("gone.url"), dir.file("Folder"),
                                        dir.file("a.url"), dir.file("c.URL")}));

    // A shortcut dropped in later comes after every ordered entry and keeps that place
    // through a save and a new start.
    make("0 first by name.url");
    PathOrder next;
    next.decode(order.encode());
    EXPECT_EQ(names_of(ListFolder(dir.path(), next)),
              (std::vector<std::string>{"b", "Folder/", "a", "c", "0 first by name"}));
    PathOrder after_restart;
    after_restart.decode(next.encode());
    EXPECT_EQ(names_of(ListFolder(dir.path(), after_restart)),
              (std::vector<std::string>{"b", "Folder/", "a", "c", "0 first by name"}));
}

// Unordered entries sort without regard to case, folders among files. BETA.url in the order
// matches no file because paths compare exactly, and a missing folder lists nothing.
TEST_F(FolderListing, NameOrderIgnoresCaseAndPathsCompareExactly) {
    for (const char* name : {"beta.url", "Alpha.url", "alpha2.url", "Gamma/"}) make(name);
    PathOrder order;
    order.decode(dir.file("BETA.url") + "\n");  // another file on Linux
    EXPECT_EQ(names_of(ListFolder(dir.path(), order)),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "Gamma/"}));
    EXPECT_TRUE(names_of(ListFolder(dir.file("absent"), order)).empty());
}

TEST_F(FolderListing, LinkEntriesDropVanishedFilesAndAppendNewOnes) {
    for (const char* name : {"one.url", "two.url", "readme.txt", "sub/"}) make(name);
    PathOrder order;
    order.decode(dir.file("two.url") + "\n" + dir.file("vanished.url") + "\n");
    EXPECT_EQ(names_of(link_entries(dir.path(), order)), (std::vector<std::string>{"two", "one", "readme"}));
    EXPECT_EQ(order.paths(),
              (std::vector<std::string>{dir.file("two.url"), dir.file("one.url"), dir.file("readme.txt")}));
}

}  // namespace
}  // namespace pelko
