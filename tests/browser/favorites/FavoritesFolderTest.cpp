/*
 * Checks the favorites folder operations on a real temporary folder. Each operation returns a
 * FileOutcome with a result and the path it reached. Adding, renaming, moving, copying, deleting
 * and making folders also keep a shared PathOrder of entries in step. A FaultyFileSystem with
 * disk_full set exercises a failed write, and the order file is saved and loaded back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/favorites/FavoritesFolder.h"
#include "browser/favorites/InternetShortcut.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace pelko {
namespace {

using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::write_file_bytes;

namespace fs = std::filesystem;

// Each test starts with a fresh temporary folder, an empty order, and the real file system for
// calls that take one.
class FavoritesFolder : public ::testing::Test {
protected:
    tarn::FileSystem& files = tarn::FileSystem::real();
    TempDir dir;
    PathOrder order;
};

// Without the replace flag a taken name gives Exists and the file keeps its old URL. With the flag
// the file is rewritten, and the order still holds its path once. A title cleaned down to nothing
// gives BadName, and a failed write leaves no file behind.
TEST_F(FavoritesFolder, AddingAFavoriteAsksBeforeReplacingOne) {
    FileOutcome added = AddFavorite(files, dir.path(), "A/B:C", "http://a.test/", false, order);
    ASSERT_EQ(added.result, FileResult::Done);
    EXPECT_EQ(added.path, dir.file("ABC.url"));
    EXPECT_EQ(read_file_bytes(added.path), shortcut_bytes("http://a.test/"));

    FileOutcome again = AddFavorite(files, dir.path(), "ABC", "http://other.test/", false, order);
    EXPECT_EQ(again.result, FileResult::Exists);
    EXPECT_EQ(read_file_bytes(added.path), shortcut_bytes("http://a.test/"));
    EXPECT_EQ(AddFavorite(files, dir.path(), "ABC", "http://other.test/", true, order).result,
              FileResult::Done);
    EXPECT_EQ(read_file_bytes(added.path), shortcut_bytes("http://other.test/"));
    EXPECT_EQ(order.paths(), (std::vector<std::string>{added.path}));

    EXPECT_EQ(AddFavorite(files, dir.path(), "//", "http://a.test/", false, order).result,
              FileResult::BadName);
    testing_support::FaultyFileSystem full;
    full.disk_full = true;
    EXPECT_EQ(AddFavorite(full, dir.path(), "new", "http://a.test/", false, order).result,
              FileResult::Failed);
    EXPECT_FALSE(fs::exists(dir.file("new.url")));
}

// Folder names start plain, then take " (2)", " (3)". new_folder_name picks the lowest free
// number, so the removed "(2)" is offered again.
TEST_F(FavoritesFolder, NewFoldersCountFromTwo) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        FileOutcome made = create_new_folder(dir.path(), order);
        ASSERT_EQ(made.result, FileResult::Done);
        names.push_back(fs::path(made.path).filename().string());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"新しいフォルダ", "新しいフォルダ (2)", "新しいフォルダ (3)"}));
    EXPECT_EQ(order.paths().size(), 3u);
    fs::remove(dir.file("新しいフォルダ (2)"));
    EXPECT_EQ(new_folder_name(dir.path()), "新しいフォルダ (2)");
}

// Renaming a shortcut keeps ".url" and keeps the entry's place in the order. A replacing rename
// puts the moved file's content under the other name and removes the old path. A folder is never
// replaced, even with the flag, and renaming it carries the order's paths below it along.
TEST_F(FavoritesFolder, RenamesKeepTheExtensionAndNeverReplaceSilently) {
    const std::string a = AddFavorite(files, dir.path(), "a", "http://a.test/", false, order).path;
    const std::string b = AddFavorite(files, dir.path(), "b", "http://b.test/", false, order).path;
    fs::create_directories(dir.file("F/inner"));
    fs::create_directories(dir.file("G"));
    order.append(dir.file("F"));
    order.append(dir.file("F/inner"));

    FileOutcome renamed = rename_entry(a, "a2", false, order);
    ASSERT_EQ(renamed.result, FileResult::Done);
    EXPECT_EQ(renamed.path, dir.file("a2.url"));
    EXPECT_EQ(order.paths().front(), dir.file("a2.url")) << "a renamed entry keeps its place";

    EXPECT_EQ(rename_entry(renamed.path, "b", false, order).result, FileResult::Exists);
    EXPECT_EQ(read_file_bytes(b), shortcut_bytes("http://b.test/"));
    EXPECT_EQ(rename_entry(renamed.path, "b", true, order).result, FileResult::Done);
    EXPECT_EQ(read_file_bytes(b), shortcut_bytes("http://a.test/"));
    EXPECT_FALSE(fs::exists(renamed.path));

    // Folders are never replaced, empty or not.
    EXPECT_EQ(rename_entry(dir.file("F"), "G", true, order).result, FileResult::Exists);
    FileOutcome folder = rename_entry(dir.file("F"), "Folder: new", false, order);
    ASSERT_EQ(folder.result, FileResult::Done);
    EXPECT_EQ(folder.path, dir.file("Folder new"));
    EXPECT_TRUE(order.contains(dir.file("Folder new/inner")));
    EXPECT_EQ(rename_entry(b, "..", false, order).result, FileResult::BadName);
}

// A move keeps the file name and updates the order path. It fails for a folder moved into itself
// or its own subfolder. A taken name in the target gives Exists and leaves the existing file
// untouched. Deleting a folder also drops the order paths inside it.
TEST_F(FavoritesFolder, MovingIntoAFolder) {
    const std::string a = AddFavorite(files, dir.path(), "a", "http://a.test/", false, order).path;
    fs::create_directories(dir.file("F/sub"));
    FileOutcome moved = move_entry(a, dir.file("F"), false, order);
    ASSERT_EQ(moved.result, FileResult::Done);
    EXPECT_EQ(moved.path, dir.file("F/a.url"));
    EXPECT_TRUE(order.contains(moved.path));
    EXPECT_FALSE(order.contains(a));

    EXPECT_EQ(move_entry(dir.file("F"), dir.file("F/sub"), false, order).result, FileResult::Failed);
    EXPECT_EQ(move_entry(dir.file("F"), dir.file("F"), false, order).result, FileResult::Failed);
    const std::string again = AddFavorite(files, dir.path(), "a", "http://again.test/", false, order).path;
    EXPECT_EQ(move_entry(again, dir.file("F"), false, order).result, FileResult::Exists);
    EXPECT_EQ(read_file_bytes(moved.path), shortcut_bytes("http://a.test/"));

    EXPECT_TRUE(delete_entry(dir.file("F"), order));
    EXPECT_FALSE(fs::exists(dir.file("F")));
    EXPECT_FALSE(order.contains(moved.path));
}

// Drops never ask: a taken name gets the next free " (n)", counting from 2, and copy_into numbers
// the same way. An empty title gives BadName here rather than a name made from the address.
TEST_F(FavoritesFolder, DropsMakeShortcutsAndCopiesUnderFreeNames) {
    FileOutcome link = add_dropped_link(files, dir.path(), "Page / Title", "http://a.test/", order);
    ASSERT_EQ(link.result, FileResult::Done);
    EXPECT_EQ(link.path, dir.file("Page  Title.url"));
    EXPECT_EQ(add_dropped_link(files, dir.path(), "Page / Title", "http://b.test/", order).path,
              dir.file("Page  Title (2).url"));
    EXPECT_EQ(add_dropped_link(files, dir.path(), "", "http://c.test/x", order).result, FileResult::BadName);

    TempDir elsewhere;
    write_file_bytes(elsewhere.file("Page  Title.url"), "[InternetShortcut]\nURL=http://d.test/\n");
    FileOutcome copied = copy_into(elsewhere.file("Page  Title.url"), dir.path(), order);
    ASSERT_EQ(copied.result, FileResult::Done);
    EXPECT_EQ(copied.path, dir.file("Page  Title (3).url"));
    EXPECT_EQ(read_shortcut_url(copied.path), "http://d.test/");
    EXPECT_EQ(order.paths().size(), 3u);
}

// The order file holds one full path per line, each ending in a newline, in the order the entries
// were added rather than by name.
TEST_F(FavoritesFolder, TheOrderFileSurvivesARestart) {
    AddFavorite(files, dir.path(), "b", "http://b.test/", false, order);
    AddFavorite(files, dir.path(), "a", "http://a.test/", false, order);
    ASSERT_TRUE(SaveFavoritesOrder(files, dir.path(), order));
    PathOrder loaded;
    LoadFavoritesOrder(files, dir.path(), loaded);
    EXPECT_EQ(loaded.paths(), order.paths());
    EXPECT_EQ(read_file_bytes(dir.file(kFavoritesOrderFile)),
              dir.file("b.url") + "\n" + dir.file("a.url") + "\n");
}

}  // namespace
}  // namespace pelko
