// Memo text search (SURL mode 4) through a real vantord, for every store (see
// VantordProtocol.h): the same table of queries the file store's index answers, over the
// wire, before and after a restart (which, for the file store, builds its index again).
#include <gtest/gtest.h>

#include <filesystem>

#include "VantordProtocol.h"
#include "share/client/MemoTextSearch.h"
#include "share/client/ShareClient.h"
#include "support/MemoSearchTable.h"

using testing_support::VantordProtocol;
using namespace testing_support::memo_search;

namespace {

std::optional<std::vector<std::string>> search(share::ShareClient client, const std::string& utf8, bool authors,
                                               std::uint32_t max) {
    share::SearchQuery query;
    query.mode = share::kSearchMemoText;
    query.text = stored(utf8);
    query.flags = authors ? std::uint32_t{share::kSearchAuthors} : 0u;
    query.max_results = max;
    auto entries = client.search(query);
    if (!entries) return std::nullopt;
    std::vector<std::string> found;
    for (const auto& entry : *entries) found.push_back(entry.address);
    return found;
}

}  // namespace

TEST_P(VantordProtocol, MemoTextSearchAnswersTheQueryTableAcrossARestart) {
    auto expect_table = [&](const char* how) {
        for (const Case& c : cases())
            EXPECT_EQ(search(client(), c.query, c.authors, 100), c.found) << how << ": " << c.query;
    };
    // Committed one after the other: the server dates them in this order.
    for (const Page& page : pages()) ASSERT_TRUE(client().commit(*package_of(page)).success) << page.address;
    ASSERT_TRUE(client().commit(*package_of(deleted_page(false))).success);
    ASSERT_TRUE(client().delete_package(deleted_page(false).address));
    expect_table("running server");

    EXPECT_EQ(search(client(), "ToDo", false, 1), std::vector<std::string>{"http://b.test/todo"})
        << "at most what was asked";
    EXPECT_EQ(search(client(), "todo", false, 0), std::vector<std::string>{});

    // The browser's search: a server that knows memo text search is not taken for one that
    // does not when nothing is found, and the lines found come from the server's copies.
    share::ShareClient browser = client();
    EXPECT_FALSE(browser.lacks_memo_text_search());
    const share::MemoTextAnswer none = share::search_memo_text(browser, {"nothing like it", true, 100}, "", 3);
    EXPECT_EQ(none.state, share::MemoTextAnswer::State::Answered);
    EXPECT_TRUE(none.pages.empty());
    const share::MemoTextAnswer found = share::search_memo_text(browser, {"資料を送る", false, 100}, "", 3);
    ASSERT_EQ(found.pages.size(), 1u);
    ASSERT_EQ(found.pages[0].matches.size(), 1u);
    EXPECT_EQ(found.pages[0].matches[0].text, "ＴＯＤＯ: 資料を送る");

    // An address search reads the package files, and leaves the index beside them alone.
    ASSERT_TRUE(client().search({share::kSearchText, 0, 0, "test"}).has_value());
    const std::string index = dir_.file("Memo/index.sqlite");
    if (GetParam().package_files) {
        EXPECT_TRUE(std::filesystem::exists(index));
        EXPECT_FALSE(std::filesystem::exists(dir_.file("Memo/damaged")))
            << "nothing was taken for a damaged package";
    }

    ASSERT_EQ(server_->stop(), 0);
    std::filesystem::remove(index);
    restart_stopped();
    if (GetParam().package_files) {
        EXPECT_TRUE(std::filesystem::exists(index)) << "built at start";
    }
    expect_table("restarted server");
}
