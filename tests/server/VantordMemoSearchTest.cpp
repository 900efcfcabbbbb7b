// Memo text search (SURL mode 4) through a real vantord, for every store (see
// VantordProtocol.h): the same table of queries the file store's index answers, over the
// wire, before and after a restart (which, for the file store, builds its index again).
#include <gtest/gtest.h>

#include <filesystem>

#include "VantordProtocol.h"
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
