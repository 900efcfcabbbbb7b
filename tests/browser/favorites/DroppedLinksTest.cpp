/*
 * Checks how dragged data becomes favorites. URI lists and a two-line link with its title are
 * parsed, and file: addresses become local paths. drop_into then saves each dropped item as a .url
 * file in a folder and records the new paths in a PathOrder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/favorites/DroppedLinks.h"
#include "browser/favorites/InternetShortcut.h"
#include "support/TempDir.h"

namespace pelko {
namespace {

using testing_support::TempDir;
using testing_support::write_file_bytes;

// Comment and blank lines in a URI list are skipped, and a title is the optional second line.
// local_path_of decodes %XX escapes and accepts an empty or localhost host. A "%" without two hex
// digits after it stays. Other hosts, an escaped NUL and non-file addresses give nothing.
TEST(DroppedLinks, WhatDragsCarry) {
    EXPECT_EQ(parse_uri_list("# comment\r\nhttp://a.test/\r\n\r\nfile:///tmp/x.url\r\n"),
              (std::vector<DroppedLink>{{"http://a.test/", ""}, {"file:///tmp/x.url", ""}}));
    EXPECT_EQ(parse_link_with_title("http://a.test/\nA page\n"), (DroppedLink{"http://a.test/", "A page"}));
    EXPECT_EQ(parse_link_with_title("http://a.test/"), (DroppedLink{"http://a.test/", ""}));
    EXPECT_FALSE(parse_link_with_title("\nno address"));

    EXPECT_EQ(local_path_of("file:///tmp/a%20b/%E6%97%A5.url"), "/tmp/a b/\xe6\x97\xa5.url");
    EXPECT_EQ(local_path_of("file://localhost/tmp/x"), "/tmp/x");
    EXPECT_EQ(local_path_of("file:///tmp/100%"), "/tmp/100%");
    EXPECT_FALSE(local_path_of("file://server/share/x"));
    EXPECT_FALSE(local_path_of("file:///tmp/a%00b"));
    EXPECT_FALSE(local_path_of("http://a.test/x"));
    EXPECT_EQ(name_for_address("https://example.test/docs/page"), "example.test docs page");
}

// A titled link is named from its cleaned title and an untitled one from its host and path. A
// dropped .url file is copied under its own name, and another file gets a shortcut to its file:
// address. A dropped folder fails and adds no order entry.
TEST(DroppedLinks, DropsBecomeShortcutsOrCopies) {
    TempDir source;
    TempDir folder;
    write_file_bytes(source.file("Saved.url"), shortcut_bytes("http://saved.test/"));
    write_file_bytes(source.file("page.html"), "<p>x</p>");
    PathOrder order;
    const std::vector<FileOutcome> outcomes = drop_into(tarn::FileSystem::real(), folder.path(),
                                                        {{"http://a.test/docs/", "Docs: A"},
                                                         {"http://b.test/x", ""},
                                                         {"file://" + source.file("Saved.url"), ""},
                                                         {"file://" + source.file("page.html"), ""},
                                                         {"file://" + source.path(), ""}},
                                                        order);
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_EQ(outcomes[0].path, folder.file("Docs A.url"));
    EXPECT_EQ(outcomes[1].path, folder.file("b.test x.url"));
    EXPECT_EQ(outcomes[2].path, folder.file("Saved.url"));
    EXPECT_EQ(outcomes[3].path, folder.file("page.url"));
    EXPECT_EQ(outcomes[4].result, FileResult::Failed);
    EXPECT_EQ(read_shortcut_url(folder.file("Docs A.url")), "http://a.test/docs/");
    EXPECT_EQ(read_shortcut_url(folder.file("Saved.url")), "http://saved.test/");
    EXPECT_EQ(read_shortcut_url(folder.file("page.url")), "file://" + source.file("page.html"));
    EXPECT_EQ(order.paths().size(), 4u);
}

}  // namespace
}  // namespace pelko
