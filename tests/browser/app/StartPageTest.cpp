// The start page a first run shows: the shipped template with this run's server and the help
// page's address filled in, written where memos can be drawn on it under one address.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/app/StartPage.h"
#include "support/TempDir.h"

namespace {

using pelko::start_page_html;
using pelko::write_start_page;

TEST(StartPage, TheServerAndTheHelpAddressAreFilledInEscaped) {
    const std::string page = start_page_html("<p>{{SERVER}}</p><a href=\"{{HELP}}\">", "share<b>:18707", "file:///p/help/index.html?a&b");
    EXPECT_NE(page.find("share&lt;b&gt;:18707"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos) << "a server name never becomes markup";
    EXPECT_NE(page.find("href=\"file:///p/help/index.html?a&amp;b\""), std::string::npos) << page;
    EXPECT_NE(start_page_html("{{SERVER}}", "", "").find("設定されていません"), std::string::npos)
        << "without a server the page says how to set one";
}

TEST(StartPage, IsWrittenIntoTheDataFolderAndFallsBackToTheShippedPage) {
    testing_support::TempDir dir;
    const std::string program = dir.path() + "/program";
    std::filesystem::create_directories(program + "/start");
    EXPECT_EQ(write_start_page(program, dir.path() + "/data", "h:1"), "") << "no template, no page";

    testing_support::write_file_bytes(program + "/start/index.html", "<p>{{SERVER}}</p>");
    std::filesystem::create_directories(dir.path() + "/data");
    const std::string uri = write_start_page(program, dir.path() + "/data", "h:1");
    EXPECT_EQ(uri, "file://" + dir.path() + "/data/start.html");
    EXPECT_NE(testing_support::read_file_bytes(dir.path() + "/data/start.html").find("h:1"), std::string::npos);

    // A data folder that cannot take it: the shipped page still shows.
    EXPECT_EQ(write_start_page(program, dir.path() + "/missing/data", "h:1"),
              "file://" + program + "/start/index.html");
}

}  // namespace
