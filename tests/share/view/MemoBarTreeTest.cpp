/*
 * Tests the share::memo_bar functions that turn pages into the memo bar's date tree: grouping by
 * local day, listing pages from a LocalMemoStore, turning search entries into pages, and deciding
 * what a search or memo text result shows and which note goes with it. Each test builds its input
 * directly and checks the returned structures. The fixture sets TZ to UTC so day boundaries and
 * date texts are fixed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "memo/LocalMemoStore.h"
#include "memo/PrimitiveObject.h"
#include "share/view/MemoBarTree.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

namespace {

// Dates are local: the tests run in UTC.
class MemoBarTree : public ::testing::Test {
protected:
    void SetUp() override {
        // tzset is needed after setenv so that later local-time conversions use UTC rather than a
        // zone the C library already loaded.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

constexpr memo::Time kDay1 = 1700049600;  // 2023-11-15 12:00 UTC
constexpr memo::Time kDay2 = 1700179200;  // 2023-11-17 00:00 UTC

// Keeps the order of the pages under the date, which the tests compare.
std::vector<std::string> addresses(const share::MemoBarDate& date) {
    std::vector<std::string> list;
    for (const share::MemoBarPage& page : date.pages) list.push_back(page.address);
    return list;
}

// Dates come in the order they first occur, and kDay1 + 3600 is the same day as kDay1; pages under
// a date are sorted by address, so b, a becomes a, b and z, c becomes c, z.
TEST_F(MemoBarTree, OneDateNodePerDayInTheOrderTheyFirstOccurWithPagesSorted) {
    const std::vector<share::MemoBarPage> pages = {
        {"http://b/", kDay1, {}}, {"http://z/", kDay2, {}}, {"http://a/", kDay1 + 3600, {}}, {"http://c/", kDay2, {}}};
    const std::vector<share::MemoBarDate> tree = share::memo_bar::build_tree(pages);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, "2023/11/15");
    EXPECT_EQ(addresses(tree[0]), (std::vector<std::string>{"http://a/", "http://b/"}));
    EXPECT_EQ(tree[1].text, "2023/11/17");
    EXPECT_EQ(addresses(tree[1]), (std::vector<std::string>{"http://c/", "http://z/"}));
    EXPECT_EQ(share::memo_bar::date_text(1041379200), "2003/01/01") << "month and day take two digits";
}

TEST_F(MemoBarTree, TheLocalViewListsEachPageWithMemosOnceAndNoDeletionRecords) {
    testing_support::TempDir dir;
    testing_support::NullStoreHost host;
    const auto add_memo = [](memo::LocalMemoStore& store, const std::string& address, memo::Time time) {
        memo::MemoPackage* package = store.package_for(address, true);
        package->add_object(std::make_unique<memo::PrimitiveObject>());
        package->time = time;
    };
    {
        memo::LocalMemoStore writer(dir.path(), host);
        add_memo(writer, "http://cached/", kDay1);
        add_memo(writer, "http://file/", kDay2);
        add_memo(writer, "http://deleted/", kDay1);
        ASSERT_TRUE(writer.save_all());
    }
    // A file whose bytes do not read as a package; local_pages must skip it and not fail.
    testing_support::write_file_bytes(dir.file("broken.pmo"), "PACK\xff\xff\xff\x7f");
    memo::LocalMemoStore store(dir.path(), host);
    ASSERT_NE(store.package_for("http://cached/", false), nullptr);
    // Deleting a page leaves its deletion record, cached and written: no page of the bar.
    store.drop_package(*store.package_for("http://deleted/", false));

    const std::vector<share::MemoBarPage> pages = share::memo_bar::local_pages(store);
    std::vector<std::string> listed;
    for (const share::MemoBarPage& page : pages) listed.push_back(page.address);
    EXPECT_EQ(listed, (std::vector<std::string>{"http://cached/", "http://file/"}));
    // The time comes from the package's time field as it was saved.
    EXPECT_EQ(pages[1].time, kDay2);
}

TEST_F(MemoBarTree, SearchEntriesBecomePagesInReplyOrder) {
    // Reply order is kept and no thumbnail is set.
    const std::vector<share::MemoBarPage> pages =
        share::memo_bar::search_pages({{"http://x/", kDay1}, {"http://y/", kDay2}});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].address, "http://x/");
    EXPECT_EQ(pages[1].time, kDay2);
    EXPECT_TRUE(pages[1].thumbnail.empty());
}

// A failed search gives nullopt pages, so the tree stays, plus a failure note; an empty result
// gives zero pages and no note.
TEST_F(MemoBarTree, AFailedSearchKeepsTheTreeAndSaysSoWhileAnEmptyResultEmptiesIt) {
    struct Case {
        const char* name;
        std::optional<std::vector<share::SearchEntry>> found;
        std::optional<std::size_t> pages;  // nullopt: the tree stays
        std::string note;
    };
    const std::vector<Case> cases = {
        {"found", std::vector<share::SearchEntry>{{"http://x/", kDay1}}, 1, ""},
        {"nothing found", std::vector<share::SearchEntry>{}, 0, ""},
        {"failed", std::nullopt, std::nullopt, "検索に失敗しました"},
    };
    for (const Case& c : cases) {
        const share::MemoBarSearch shown = share::memo_bar::search_outcome(c.found);
        EXPECT_EQ(shown.pages.has_value(), c.pages.has_value()) << c.name;
        if (shown.pages && c.pages) {
            EXPECT_EQ(shown.pages->size(), *c.pages) << c.name;
        }
        EXPECT_EQ(shown.note, c.note) << c.name;
    }
}

// Memo text: the local and the server's pages as one ranked list, and a note that tells an
// unanswered, failed or unable server from one that found nothing.
TEST_F(MemoBarTree, MemoTextResultsJoinLocalAndServerPagesBestFirstAndSayWhatTheServerDid) {
    using share::MemoTextAnswer;
    using share::memo_bar::ServerPart;
    // Each page gets one match whose text is the line the cases check.
    auto page = [](const char* address, memo::Time time, bool in_body, const char* line) {
        memo::MemoMatch match;
        match.text = line;
        return memo::FoundPage{address, time, in_body, {match}, {}};
    };
    const std::vector<memo::FoundPage> local = {
        page("http://l/", kDay1, true, "local"),
        page("http://both/index.html", kDay1, true, "older here"),
        page("http://author-only/", kDay2, false, "Ann"),
    };
    MemoTextAnswer answered{MemoTextAnswer::State::Answered,
                            {page("http://s/", kDay2, true, "server"), page("http://both/", kDay2, true, "newer there")}};
    const MemoTextAnswer failed{MemoTextAnswer::State::Failed, {}};
    const MemoTextAnswer unable{MemoTextAnswer::State::Unsupported, {}};
    const MemoTextAnswer none{MemoTextAnswer::State::Answered, {}};
    struct Case {
        const char* name;
        std::vector<memo::FoundPage> local;
        ServerPart server;
        MemoTextAnswer answer;
        std::size_t max;
        std::vector<std::string> lines;  // the first line of each page, in order
        std::string note;
    };
    const std::vector<Case> cases = {
        {"no server", local, ServerPart::NotAsked, none, 100, {"local", "older here", "Ann"}, ""},
        {"server still asked", local, ServerPart::Asking, answered, 100, {"local", "older here", "Ann"}, "サーバを検索中・・・"},
        // Text before author names, newest first; a page both found once, the newer copy.
        {"both", local, ServerPart::Answered, answered, 100, {"newer there", "server", "local", "Ann"}, ""},
        {"at most max", local, ServerPart::Answered, answered, 2, {"newer there", "server"}, ""},
        {"server failed", local, ServerPart::Answered, failed, 100, {"local", "older here", "Ann"}, "サーバの検索に失敗しました"},
        {"server cannot", {}, ServerPart::Answered, unable, 100, {}, "このサーバはメモの文字を検索できません"},
        {"nothing anywhere", {}, ServerPart::Answered, none, 100, {}, "該当するメモはありません"},
        {"nothing, no server", {}, ServerPart::NotAsked, none, 100, {}, "該当するメモはありません"},
    };
    for (const Case& c : cases) {
        const share::MemoBarSearch shown = share::memo_bar::memo_text_outcome(c.local, c.server, c.answer, c.max);
        // Unlike search_outcome, this result never keeps the tree and is always ranked.
        ASSERT_TRUE(shown.pages.has_value()) << c.name << ": memo text results always replace the tree";
        EXPECT_TRUE(shown.ranked) << c.name;
        std::vector<std::string> lines;
        for (const share::MemoBarPage& shown_page : *shown.pages) lines.push_back(shown_page.matches.at(0).text);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(shown.note, c.note) << c.name;
    }
    // Ranked pages keep their order under each date.
    const std::vector<share::MemoBarPage> pages = {{"http://b/", kDay1, {}}, {"http://a/", kDay1, {}}};
    // With ranked set, build_tree keeps b before a instead of sorting by address.
    EXPECT_EQ(addresses(share::memo_bar::build_tree(pages, true)[0]), (std::vector<std::string>{"http://b/", "http://a/"}));
}

}  // namespace
