/*
 * Checks small address helpers of the browser: turning typed addresses into URIs, telling local
 * pages from network ones, resolving targets against a working folder, choosing the proxy from
 * settings, and mapping download-control flags to page features. Each test walks a table of inputs
 * and expected results and names the failing input in its message.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/app/AddressUri.h"
#include "browser/app/PageFeatures.h"
#include "browser/app/ProxyChoice.h"
#include "browser/app/TargetPath.h"
#include "support/TempDir.h"

using namespace pelko;

namespace {

TEST(AddressUri, PathsSchemesAndHostNames) {
    const struct {
        const char* address;
        const char* uri;
    } cases[] = {
        {"/tmp/page.html", "file:///tmp/page.html"},
        {"/tmp/a b/#1%.html", "file:///tmp/a%20b/%231%25.html"},
        {"http://example.test/?q=1", "http://example.test/?q=1"},
        {"about:blank", "about:blank"},
        {"view-source:http://x.test/", "view-source:http://x.test/"},
        {"example.test/path", "http://example.test/path"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"1.2.3.4:80/", "http://1.2.3.4:80/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(uri_for_address(c.address), c.uri) << c.address;
}

// A page is local when its scheme is file, about, data or blob, compared without case; "file:"
// later in the address, "file" with no colon, and empty text are not local.
TEST(AddressUri, PagesWithNoPlaceOnTheNetworkAreLocal) {
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"file:///home/u/notes.html", true}, {"FILE:///home/u/notes.html", true}, {"about:blank", true},
        {"data:text/html,<p>x", true},       {"blob:http://x.test/1", true},      {"http://x.test/file:", false},
        {"https://x.test/", false},          {"file", false},                     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_local_page(c.address), c.local) << c.address;
}

// A relative name, with or without "./", becomes an absolute path only when that file exists in
// the given folder; a missing file, a URI, an absolute path and empty text come back unchanged.
TEST(TargetPath, RelativeNamesOfFilesBecomeAbsolute) {
    testing_support::TempDir dir;
    testing_support::write_file_bytes(dir.file("page.html"), "<p>");
    EXPECT_EQ(resolve_target("page.html", dir.path()), dir.file("page.html"));
    EXPECT_EQ(resolve_target("./page.html", dir.path()), dir.file("page.html"));
    EXPECT_EQ(resolve_target("missing.html", dir.path()), "missing.html");
    EXPECT_EQ(resolve_target("http://x.test/", dir.path()), "http://x.test/");
    EXPECT_EQ(resolve_target("/abs/page.html", dir.path()), "/abs/page.html");
    EXPECT_EQ(resolve_target("", dir.path()), "");
}

// A file URI on this host (empty or localhost) that names a .url or .pmo file is decoded to a
// path; other file URIs, another host, a query, a broken escape, an escaped zero byte and non-file
// URIs are returned as given.
TEST(TargetPath, FileUrisOfShortcutsAndMemoFilesBecomePaths) {
    const struct {
        const char* target;
        const char* resolved;
    } cases[] = {
        {"file:///home/u/Link%20to%20%E3%83%A1%E3%83%A2.url", "/home/u/Link to \xE3\x83\xA1\xE3\x83\xA2.url"},
        {"file://localhost/tmp/page.pmo", "/tmp/page.pmo"},
        {"file:///home/u/page.html", "file:///home/u/page.html"},  // a page is shown
        {"file://other-host/share/a.url", "file://other-host/share/a.url"},
        {"file:///tmp/a.url?x", "file:///tmp/a.url?x"},
        {"file:///tmp/bad%2.url", "file:///tmp/bad%2.url"},
        {"file:///tmp/nul%00.url", "file:///tmp/nul%00.url"},
        {"http://host/a.url", "http://host/a.url"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_target(c.target, "/work"), c.resolved) << c.target;
}

TEST(ProxyChoice, FollowsTheModeAndGuardsTheIndex) {
    AppSettings settings;
    settings.proxy_list = {"proxy.test:8080", "other.test:3128", ""};
    const struct {
        std::int32_t mode;
        std::int32_t index;
        ProxyChoice expected;
    } cases[] = {
        {0, 1, {ProxyChoice::Kind::System, ""}},
        {1, 1, {ProxyChoice::Kind::Direct, ""}},
        {2, 1, {ProxyChoice::Kind::Named, "http://other.test:3128"}},
        {2, 3, {ProxyChoice::Kind::System, ""}},   // past the list
        {2, -1, {ProxyChoice::Kind::System, ""}},  // before it
        {2, 2, {ProxyChoice::Kind::System, ""}},   // an empty entry
    };
    for (const auto& c : cases) {
        settings.proxy_mode = c.mode;
        settings.proxy_index = c.index;
        EXPECT_EQ(ProxyChoice::from_settings(settings), c.expected) << c.mode << "/" << c.index;
    }
    // The mode is still 2 from the last table row; an entry that already has a scheme keeps it.
    settings.proxy_list = {"socks5://s.test:1080"};
    settings.proxy_index = 0;
    EXPECT_EQ(ProxyChoice::from_settings(settings).uri, "socks5://s.test:1080");
}

// Read from the table: 0x10 turns images on, 0x20 media, 0x40 web audio and with it media, and
// 0x80 turns scripts off; other bits such as 0x700 or 0x40000000 change nothing.
TEST(PageFeatures, DownloadControlFlags) {
    const struct {
        std::uint32_t flags;
        PageFeatures features;  // images, media, web audio, scripts
    } cases[] = {
        {0x70, {true, true, true, true}},  // the default
        {0x00, {false, false, false, true}},
        {0x20, {false, true, false, true}},  // videos without sounds
        {0x40, {false, true, true, true}},
        {0x80 | 0x10, {true, false, false, false}},
        {0x700 | 0x40000000u | 0x70, {true, true, true, true}},  // no counterpart: no effect
    };
    for (const auto& c : cases) EXPECT_EQ(PageFeatures::from_flags(c.flags), c.features) << c.flags;
}

}  // namespace
