/*
 * Tests classify_path, which sorts a text by exact prefix and extension, and open_path, which
 * sends it on through an OpenPathHost. RecordingHost keeps each tab, import and focus call, and
 * its import always reports success, so open_path's result depends only on the path kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/app/OpenPath.h"
#include "foundation/util/ShiftJis.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::TempDir;
using testing_support::write_file_bytes;

namespace {

class RecordingHost : public OpenPathHost {
public:
    std::vector<std::string> tabs;
    std::vector<std::string> imports;
    int focus_calls = 0;

    void open_in_new_tab(const std::string& address) override { tabs.push_back(address); }
    bool import_memo_file(const std::string& path) override {
        imports.push_back(path);
        return true;
    }
    void focus_active_layer() override { ++focus_calls; }
};

// A network prefix is checked first and case-sensitively; the extension is taken only from the
// last path component, from its last dot.
TEST(OpenPath, ClassifiesByExactPrefixAndExtension) {
    const struct {
        const char* text;
        PathKind kind;
    } cases[] = {
        {"http://example.test/a.pmo", PathKind::Address},  // the prefix wins over the extension
        {"https://example.test/", PathKind::Address},
        {"ftp://example.test/file.url", PathKind::Address},
        {"file:///tmp/x.html", PathKind::Address},
        {"HTTP://EXAMPLE.TEST/", PathKind::Other},  // prefixes are case-sensitive
        {"/home/u/memo.pmo", PathKind::MemoFile},
        {"/home/u/memo.PMO", PathKind::Other},  // so are extensions
        {"/home/u/page.html", PathKind::HtmlFile},
        {"page.htm", PathKind::HtmlFile},
        {"/home/u/Links/site.url", PathKind::Shortcut},
        {"C:\\Users\\u\\site.url", PathKind::Shortcut},
        {"/home/u.pmo/readme", PathKind::Other},  // a dot in a folder is no extension
        {"/home/u/archive.tar.gz", PathKind::Other},
        {"example.test", PathKind::Other},
        {"", PathKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_path(c.text), c.kind) << c.text;
    EXPECT_EQ(path_extension("/a.b/c"), "");
    EXPECT_EQ(path_extension("/a/c.tar.gz"), ".gz");
}

// Anything that is neither a memo file nor a shortcut, including an upper-case scheme and a bare
// host name, opens in a tab exactly as given.
TEST(OpenPath, AddressesHtmlAndUnknownTextsOpenInNewTab) {
    for (const char* text :
         {"http://example.test/", "/tmp/page.html", "HTTP://EXAMPLE.TEST/", "example.test"}) {
        RecordingHost host;
        EXPECT_TRUE(open_path(text, host)) << text;
        EXPECT_EQ(host.tabs, std::vector<std::string>{text});
        EXPECT_TRUE(host.imports.empty());
    }
}

// The path comes in as Shift_JIS bytes and is expected to reach the import converted to UTF-8.
TEST(OpenPath, MemoFileIsImportedWithItsPathInUtf8) {
    RecordingHost host;
    const std::string path = tarn::sjis_literal("/tmp/メモ.pmo");
    EXPECT_TRUE(open_path(path, host));
    EXPECT_EQ(host.imports, std::vector<std::string>{"/tmp/メモ.pmo"});
    EXPECT_TRUE(host.tabs.empty());
}

// The section and key names match in any case and spaces around the value are trimmed; BASEURL in
// [DEFAULT] is ignored. A tab opens and the layer is focused once, yet open_path returns false.
TEST(OpenPath, ShortcutOpensItsUrlAndFocusesTheLayerButAnswersFalse) {
    TempDir dir;
    write_file_bytes(dir.file("site.url"),
                     "[DEFAULT]\r\nBASEURL=http://wrong.test/\r\n"
                     "[internetshortcut]\r\n url = http://example.test/page \r\n");
    RecordingHost host;
    EXPECT_FALSE(open_path(dir.file("site.url"), host));
    EXPECT_EQ(host.tabs, std::vector<std::string>{"http://example.test/page"});
    EXPECT_EQ(host.focus_calls, 1);
}

// An empty URL opens no tab and skips the focus call.
TEST(OpenPath, ShortcutWithEmptyUrlOpensNothing) {
    TempDir dir;
    write_file_bytes(dir.file("empty.url"), "[InternetShortcut]\nURL=\n");
    RecordingHost host;
    EXPECT_FALSE(open_path(dir.file("empty.url"), host));
    EXPECT_TRUE(host.tabs.empty());
    EXPECT_EQ(host.focus_calls, 0);
}

}  // namespace
