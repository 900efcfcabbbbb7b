// The desktop's files as the association page leaves them: the user's mimeapps.list is
// changed in its one line and restored byte for byte; failures never lose a backup.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/prefs/DesktopEntry.h"
#include "browser/prefs/FileAssociations.h"
#include "browser/prefs/XdgAssociationStore.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::read_file_bytes;
using testing_support::write_file_bytes;

namespace {

// The user's file has a comment between keys, and text/html appears only under Added Associations,
// so it has no entry in Default Applications.
const std::string kMimeApps =
    "[Added Associations]\n"
    "text/html=firefox-esr.desktop;\n"
    "\n"
    "[Default Applications]\n"
    "x-scheme-handler/http=firefox-esr.desktop\n"
    "# a comment the user wrote\n"
    "text/plain=vim.desktop\n";

class XdgStore : public ::testing::Test {
protected:
    // Each test starts from a fresh temporary directory holding only this mimeapps.list.
    XdgStore() { write_file_bytes(dir.file("mimeapps.list"), kMimeApps); }

    // What GIO would answer, read from the file as it is on disk now.
    std::string effective(const std::string& mime) {
        // The lookup reads only Default Applications from disk on each call, so it follows every
        // write the store makes.
        return MimeAppsList(read_file_bytes(dir.file("mimeapps.list")))
            .get("Default Applications", mime)
            .value_or("");
    }
    XdgAssociationStore store() {
        // The store works under the temporary directory, does its file operations through the
        // faulty file system so tests can make reads or renames fail, and asks the lambda for
        // effective defaults.
        return XdgAssociationStore(dir.path(), fs,
                                   [this](const std::string& mime) { return effective(mime); });
    }
    bool set_box(std::size_t kind, bool checked) {
        // A new store and page on each call mean nothing carries over between calls except the
        // files on disk.
        XdgAssociationStore desktop = store();
        FileAssociations page(desktop, DesktopEntry::kId);
        const FileAssociations::Boxes shown = page.current();
        FileAssociations::Boxes chosen = shown;
        chosen[kind] = checked;
        return page.apply(shown, chosen);
    }

    testing_support::TempDir dir;
    testing_support::FaultyFileSystem fs;
};

constexpr std::size_t kHtml = 0, kHttp = 3;

TEST_F(XdgStore, CheckThenUncheckLeavesTheFilesAsTheyWere) {
    ASSERT_TRUE(set_box(kHttp, true));
    // Only the http line changes; the comment and the other lines keep their bytes.
    EXPECT_EQ(read_file_bytes(dir.file("mimeapps.list")),
              "[Added Associations]\ntext/html=firefox-esr.desktop;\n\n[Default Applications]\n"
              "x-scheme-handler/http=pelko.desktop\n# a comment the user wrote\ntext/plain=vim.desktop\n");
    // The backup file sits in a Pelko subdirectory, under group PelkoBK, and holds the previous
    // value.
    EXPECT_EQ(read_file_bytes(dir.file("Pelko/PelkoBK.list")),
              "[PelkoBK]\nx-scheme-handler/http=firefox-esr.desktop\n");
    ASSERT_TRUE(set_box(kHttp, false));
    EXPECT_EQ(read_file_bytes(dir.file("mimeapps.list")), kMimeApps);
    // Restoring removes the backup key but leaves the group header.
    EXPECT_EQ(read_file_bytes(dir.file("Pelko/PelkoBK.list")), "[PelkoBK]\n");
}

TEST_F(XdgStore, ATypeWithoutAChoiceGetsNoneBack) {
    // text/html has no Default Applications entry, so checking adds one and unchecking removes it
    // again, leaving the file byte for byte as before.
    ASSERT_TRUE(set_box(kHtml, true));
    EXPECT_EQ(effective("text/html"), "pelko.desktop");
    ASSERT_TRUE(set_box(kHtml, false));
    EXPECT_EQ(read_file_bytes(dir.file("mimeapps.list")), kMimeApps);
}

TEST_F(XdgStore, WithoutAnyFileBothAreMade) {
    // With no mimeapps.list the store creates one holding a Default Applications group with the
    // single key.
    std::filesystem::remove(dir.file("mimeapps.list"));
    ASSERT_TRUE(set_box(kHtml, true));
    EXPECT_EQ(read_file_bytes(dir.file("mimeapps.list")),
              "[Default Applications]\ntext/html=pelko.desktop\n");
}

TEST_F(XdgStore, AFileThatCannotBeReadIsNeverWrittenOver) {
    // A read failure makes apply fail before anything is written, so the user's file is never
    // replaced by a partial one.
    fs.make_unreadable(dir.file("mimeapps.list"));
    EXPECT_FALSE(set_box(kHttp, true));
    EXPECT_EQ(read_file_bytes(dir.file("mimeapps.list")), kMimeApps);
}

TEST_F(XdgStore, AFailedWriteKeepsTheBackupOfTheChoiceItCouldNotRestore) {
    ASSERT_TRUE(set_box(kHttp, true));
    const std::string backups = read_file_bytes(dir.file("Pelko/PelkoBK.list"));
    // With renames failing, the restored file cannot be put in place, so apply fails and the
    // backup file must stay as it was; the retry then restores the original.
    fs.renames_fail = true;
    EXPECT_FALSE(set_box(kHttp, false));
    EXPECT_EQ(read_file_bytes(dir.file("Pelko/PelkoBK.list")), backups);
    fs.renames_fail = false;
    ASSERT_TRUE(set_box(kHttp, false));
    EXPECT_EQ(read_file_bytes(dir.file("mimeapps.list")), kMimeApps);
}

TEST(DesktopEntry, ExecQuotesThePathAsEntriesNeed) {
    // The path is wrapped in double quotes and followed by %u.
    EXPECT_EQ(DesktopEntry::exec_for("/usr/bin/pelko"), "\"/usr/bin/pelko\" %u");
    EXPECT_EQ(DesktopEntry::exec_for("/home/a b/100%/\"x\"$`y\\z"),
              "\"/home/a b/100%%/\\\\\"x\\\\\"\\\\$\\\\`y\\\\\\\\z\" %u");
    // A line break cannot be written in an Exec line, so no text is produced.
    EXPECT_EQ(DesktopEntry::exec_for("/tmp/a\nb"), std::nullopt);
}

TEST(DesktopEntry, TheWrittenAndTheInstalledEntryListTheSameTypes) {
    auto mime_line = [](const std::string& text) {
        const std::size_t start = text.find("\nMimeType=");
        // Takes the text from MimeType= up to the next line feed, without the leading line feed.
        return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
    };
    // PELKO_RESOURCES is a string literal macro joined to the relative path at compile time.
    const std::string installed = read_file_bytes(PELKO_RESOURCES "/pelko/pelko.desktop");
    ASSERT_FALSE(installed.empty());
    // The written entry and the installed one must declare exactly the same MIME types.
    EXPECT_EQ(mime_line(*DesktopEntry::text_for("/usr/bin/pelko")), mime_line(installed));
}

}  // namespace
