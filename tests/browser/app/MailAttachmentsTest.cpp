/*
 * Checks `remove_old_mail_attachments`, which deletes files lying directly in the mail attachment
 * folder once their time is at least `kMailAttachmentLifetime` before the given now, and returns
 * how many went. Times are set with `set_time` against the fixed `kNow`, so results never depend
 * on the clock.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/app/MailAttachments.h"
#include "support/TempDir.h"

using pelko::kMailAttachmentLifetime;
using pelko::remove_old_mail_attachments;
using testing_support::TempDir;
using testing_support::write_file_bytes;

namespace {

// The current time handed to the removal, so every age below is exact.
constexpr std::int64_t kNow = 1700000000;
constexpr std::int64_t kDay = 24 * 60 * 60;

// Dates an entry itself (a link, not what it points to).
void set_time(const std::string& path, std::int64_t time) {
    // Sets access and modification times to the same value; AT_SYMLINK_NOFOLLOW dates a link
    // rather than its target, and a failure marks the test failed.
    const timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// An old file is 30 days old, well past the lifetime.
void old_file(const std::string& path) {
    write_file_bytes(path, "PACK");
    set_time(path, kNow - 30 * kDay);
}

// Uses symlink_status, so a link counts as present even when what it points to is gone.
bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

TEST(MailAttachments, OnlyOldFilesDirectlyInTheFolderGo) {
    TempDir dir;
    const std::string mail = pelko::mail_attachment_folder(dir.path());
    const std::string outside = dir.file("outside.pmo");
    std::filesystem::create_directories(mail + "/sub");
    old_file(outside);
    struct Entry {
        const char* name;
        std::int64_t age;  // seconds before now
        bool stays;
    };
    // An age equal to `kMailAttachmentLifetime` already removes the file, six days keeps it, and a
    // time in the future keeps it too.
    const std::vector<Entry> files = {
        {"new.pmo", 0, true},
        {"six days.pmo", 6 * kDay, true},
        {"just a week.pmo", kMailAttachmentLifetime, false},
        {"old.pmo", 30 * kDay, false},
        {"from the future.pmo", -kDay, true},
    };
    for (const Entry& file : files) {
        write_file_bytes(mail + "/" + file.name, "PACK");
        set_time(mail + "/" + file.name, kNow - file.age);
    }
    // An old file in a sub-folder, an old sub-folder and an old link to a file outside are set up
    // so that the removal must leave each of them alone.
    old_file(mail + "/sub/inner.pmo");
    set_time(mail + "/sub", kNow - 30 * kDay);
    std::filesystem::create_symlink(outside, mail + "/link.pmo");
    set_time(mail + "/link.pmo", kNow - 30 * kDay);

    // Only "just a week.pmo" and "old.pmo" go, hence 2.
    EXPECT_EQ(remove_old_mail_attachments(mail, kNow), 2);
    for (const Entry& file : files) EXPECT_EQ(exists(mail + "/" + file.name), file.stays) << file.name;
    EXPECT_TRUE(exists(mail + "/sub/inner.pmo")) << "sub-folders are not entered";
    EXPECT_TRUE(exists(mail + "/link.pmo")) << "links are left alone";
    EXPECT_TRUE(exists(outside)) << "nor is what a link points to touched";
}

// When the folder itself is a link, nothing behind it is removed; a folder that does not exist
// removes nothing and returns 0.
TEST(MailAttachments, AFolderThatIsALinkOrMissingIsLeftAlone) {
    TempDir dir;
    const std::string elsewhere = dir.file("elsewhere");
    std::filesystem::create_directories(elsewhere);
    old_file(elsewhere + "/precious.pmo");
    std::filesystem::create_symlink(elsewhere, pelko::mail_attachment_folder(dir.path()));

    EXPECT_EQ(remove_old_mail_attachments(pelko::mail_attachment_folder(dir.path()), kNow), 0);
    EXPECT_TRUE(exists(elsewhere + "/precious.pmo"));
    EXPECT_EQ(remove_old_mail_attachments(dir.file("absent"), kNow), 0);
}

}  // namespace
