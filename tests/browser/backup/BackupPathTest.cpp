/*
 * Checks how a saved file's place on disk comes from its address. backup_pieces turns an address
 * on the given site into folder and file names below the backup folder. prepare_backup_path then
 * makes those folders and returns the full path. Both give no result rather than reach outside the
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "browser/backup/BackupPath.h"
#include "support/TempDir.h"

using Pieces = std::vector<std::string>;

// Characters not allowed in file names become %XX. "." and ".." are dropped when they are folders,
// but escaped when they are the last piece. A 300-character name or an embedded NUL gives no
// result.
TEST(BackupPath, PiecesOfAnAddressBelowTheFolder) {
    const struct {
        std::string address;
        std::optional<Pieces> pieces;
    } cases[] = {
        {"s://h/a/b/c.php?x=1", Pieces{"a", "b", "c.php%3Fx=1"}},
        {"s://h/", Pieces{"index.html"}},
        {"s://h/img/", Pieces{"img", "index.html"}},
        {"s://h/a/b:c*d<e>f|g\\h", Pieces{"a", "b%3Ac%2Ad%3Ce%3Ef%7Cg%5Ch"}},
        {"s://other/a.gif", std::nullopt},  // another site
        {"S://h/a.gif", std::nullopt},      // the comparison is exact
        {"s://h", std::nullopt},            // no host
        // Hostile addresses stay inside the folder.
        {"s://h/../../etc/passwd", Pieces{"etc", "passwd"}},
        {"s://h/a/./..//b/c", Pieces{"a", "b", "c"}},
        {"s://h/a/..", Pieces{"a", "%2E%2E"}},
        {"s://h/a/.", Pieces{"a", "%2E"}},
        {"s://h/%2e%2e/x", Pieces{"%2e%2e", "x"}},  // escapes are names, not folders
        {"s://h/" + std::string(300, 'n'), std::nullopt},
        {std::string("s://h/a\0b/c", 11), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pelko::backup_pieces("s://h", c.address), c.pieces) << c.address;
}

// A symlink to a folder outside, a plain file used as a folder, and an empty piece list all give
// no path, and nothing is created outside.
TEST(BackupPath, FoldersAreMadeButNeverThroughALinkOrAFile) {
    testing_support::TempDir dir;
    const std::string folder = dir.file("save");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(pelko::prepare_backup_path(folder, {"a", "b", "c.gif"}), folder + "/a/b/c.gif");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/a/b"));

    // A link inside the folder leading out of it is not followed, nor is a file used as a folder.
    std::filesystem::create_directories(dir.file("outside"));
    std::filesystem::create_directory_symlink(dir.file("outside"), folder + "/link");
    testing_support::write_file_bytes(folder + "/file", "x");
    EXPECT_EQ(pelko::prepare_backup_path(folder, {"link", "x", "y.gif"}), std::nullopt);
    EXPECT_EQ(pelko::prepare_backup_path(folder, {"file", "y.gif"}), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("outside")));
    EXPECT_EQ(pelko::prepare_backup_path(folder, {}), std::nullopt);
}
