/*
 * Checks how Internet shortcut files are written and read: shortcut_bytes gives a [DEFAULT]
 * BASEURL line and an [InternetShortcut] URL line, each ended by CR LF, and read_shortcut_url
 * answers "about:blank" whenever a file yields no URL.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "browser/favorites/InternetShortcut.h"
#include "support/TempDir.h"

namespace pelko {
namespace {

using testing_support::TempDir;
using testing_support::write_file_bytes;

TEST(InternetShortcut, BytesAsTheBrowserWritesThem) {
    // Bytes above ASCII go into both lines unchanged.
    EXPECT_EQ(shortcut_bytes("http://a.test/\x93\xfa"),
              "[DEFAULT]\r\nBASEURL=http://a.test/\x93\xfa\r\n[InternetShortcut]\r\nURL=http://a.test/"
              "\x93\xfa\r\n");
    // shortcut_url_of reads back the address that shortcut_bytes wrote.
    EXPECT_EQ(shortcut_url_of(shortcut_bytes("http://a.test/")), "http://a.test/");
}

TEST(InternetShortcut, ReadingTakesWholeLines) {
    TempDir dir;
    // Longer than any buffer of a line: the address must not be cut into another page.
    const std::string long_url = "http://example.test/?q=" + std::string(100'000, 'a');
    // Names match regardless of case and surrounding blanks, only a URL under [InternetShortcut]
    // counts, the first URL wins, and a last line without a line end is still read.
    const struct {
        const char* name;
        std::string content;
        std::string url;
    } cases[] = {
        {"long.url", "[InternetShortcut]\r\nURL=" + long_url + "\r\n", long_url},
        {"missing-key.url", "[InternetShortcut]\nIconIndex=0\n", "about:blank"},
        {"other-section.url", "[Other]\nURL=http://no.test/\n", "about:blank"},
        {"case and blanks.url",
         "[DEFAULT]\nURL=http://no.test/\n [internetshortcut] \n url = http://yes.test/ \n",
         "http://yes.test/"},
        {"first-wins.url", "[InternetShortcut]\nURL=http://a.test/\nURL=http://b.test/\n", "http://a.test/"},
        {"no line end.url", "[InternetShortcut]\nURL=http://end.test/", "http://end.test/"},
        {"binary.url", std::string("\0\xff[InternetShortcut\n=\n", 21), "about:blank"},
    };
    for (const auto& c : cases) {
        write_file_bytes(dir.file(c.name), c.content);
        EXPECT_EQ(read_shortcut_url(dir.file(c.name)), c.url) << c.name;
    }
    // A missing file gets the same fallback as a file without a URL.
    EXPECT_EQ(read_shortcut_url(dir.file("absent.url")), "about:blank");
    // A pipe wearing the extension would block a reader forever.
    ASSERT_EQ(mkfifo(dir.file("pipe.url").c_str(), 0600), 0);
    EXPECT_EQ(read_shortcut_url(dir.file("pipe.url")), "about:blank");
}

}  // namespace
}  // namespace pelko
