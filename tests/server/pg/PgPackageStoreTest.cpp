// The database package store in this process: it finds what the file store finds, runs its
// searches on indexes, versions every change and merges crossing commits atomically, and
// answers ERRO, never ACKM, while its database is away.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "PgServer.h"
#include "foundation/util/ShiftJis.h"
#include "memo/StampObject.h"
#include "server/FilePackageStore.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgSchema.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/MemoSearchTable.h"

using testing_support::PgServer;
using testing_support::test_cluster;

namespace {

constexpr memo::Time kNow = 1'800'000'000;
constexpr memo::Time kDay = 24 * 60 * 60;

std::unique_ptr<memo::MemoPackage> package_with(const std::string& address, int stamps) {
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = address;
    for (int i = 0; i < stamps; ++i) package->add_object(std::make_unique<memo::StampObject>());
    return package;
}

std::set<std::pair<std::string, memo::Time>> found(server::PackageStore& store,
                                                   const share::SearchQuery& query) {
    std::set<std::pair<std::string, memo::Time>> entries;
    for (const auto& entry : store.search(query)) entries.insert({entry.address, entry.time});
    return entries;
}

// Memo text found, in order.
std::vector<std::string> addresses(server::PackageStore& store, const share::SearchQuery& query) {
    std::vector<std::string> found;
    for (const auto& entry : store.search(query)) found.push_back(entry.address);
    return found;
}

// The plans of a search's statements.
std::vector<std::string> plans_of(server::PgConnection& db, const share::SearchQuery& query) {
    std::vector<std::string> plans;
    for (const auto& statement : server::PgPackageStore::search_statements(query)) {
        server::PgResult rows = db.exec("EXPLAIN " + statement.sql, statement.params);
        std::string plan;
        for (int i = 0; i < rows.rows(); ++i) plan += std::string(rows.bytes(i, 0)) + "\n";
        plans.push_back(plan);
    }
    return plans;
}

// Every search mode through both stores, the same pages committed to each.
void compare_searches(server::FilePackageStore& files, server::PackageStore& rows) {
    // Addresses with what SQL patterns and byte-wise matching must get right: LIKE's own
    // characters, capitals, and Shift_JIS whose second bytes are '\' (表) and '_' (ダ).
    const std::string table = tarn::to_sjis("http://例.jp/表ダ");
    const struct {
        std::string address;
        memo::Time time;
        int stamps;
    } pages[] = {
        {"http://Site.ABC/page", kNow, 2},
        {"http://x/100%_done", kNow - 23 * 3600, 1},
        {"http://x/back\\slash", kNow - kDay, 1},
        {table, kNow - 3 * kDay, 1},
        {"http://x/emptied", kNow, 0},
        {"http://far/", kNow - 40 * kDay, 1},
    };
    for (const auto& page : pages) {
        memo::ScopedClock clock([&] { return page.time; });
        auto package = package_with(page.address, page.stamps);
        ASSERT_TRUE(files.commit(*package, std::nullopt, std::nullopt));
        ASSERT_TRUE(rows.commit(*package, std::nullopt, std::nullopt));
    }
    const share::SearchQuery queries[] = {
        {share::kSearchText, 0, 0, "abc/"},
        {share::kSearchText, 0, 0, "SITE.abc"},
        {share::kSearchText, 0, 0, "%"},
        {share::kSearchText, 0, 0, "_"},
        {share::kSearchText, 0, 0, "\\"},
        {share::kSearchText, 0, 0, "100%_d"},
        {share::kSearchText, 0, 0, tarn::to_sjis("表")},
        {share::kSearchText, 0, 0, ""},
        {share::kSearchText, 0, 0, "zzz"},
        {share::kSearchOneDay, kNow, 1, ""},
        {share::kSearchSevenDays, kNow, 7, ""},
        {share::kSearchDays, kNow - 2 * kDay, 2, ""},
        {share::kSearchDays, kNow, 0, ""},
        {share::kSearchDays, std::numeric_limits<memo::Time>::min(), 0xffffffffu, ""},
        {share::kSearchDays, std::numeric_limits<memo::Time>::max(), 0xffffffffu, ""},
        {9, kNow, 1, ""},
    };
    for (const auto& query : queries) {
        SCOPED_TRACE("mode " + std::to_string(query.mode) + " text '" + query.text + "' days " +
                     std::to_string(query.days));
        EXPECT_EQ(found(rows, query), found(files, query));
    }
    EXPECT_EQ(found(rows, {share::kSearchText, 0, 0, "\\"}).size(), 2u) << "the backslash page and 表";

    // Memo text (mode 4): the table every store answers, in order, after a delete.
    namespace memos = testing_support::memo_search;
    auto commit_both = [&](const memos::Page& page) {
        memo::ScopedClock clock([&] { return page.time; });
        auto package = memos::package_of(page);
        ASSERT_TRUE(files.commit(*package, std::nullopt, std::nullopt));
        ASSERT_TRUE(rows.commit(*package, std::nullopt, std::nullopt));
    };
    for (const memos::Page& page : memos::pages()) commit_both(page);
    commit_both(memos::deleted_page(false));
    {
        memo::ScopedClock clock([] { return memos::deleted_page(true).time; });
        ASSERT_TRUE(files.remove(memos::deleted_page(true).address, std::nullopt));
        ASSERT_TRUE(rows.remove(memos::deleted_page(true).address, std::nullopt));
    }
    for (const memos::Case& c : memos::cases()) {
        for (std::uint32_t max : {100u, 1u}) {
            share::SearchQuery query{share::kSearchMemoText,
                                     0,
                                     0,
                                     memos::stored(c.query),
                                     c.authors ? std::uint32_t{share::kSearchAuthors} : 0u,
                                     max};
            SCOPED_TRACE(std::string("memo text '") + c.query + "' at most " + std::to_string(max));
            EXPECT_EQ(addresses(rows, query), addresses(files, query));
            if (max == 100) {
                EXPECT_EQ(addresses(rows, query), c.found);
            }
        }
    }
}

}  // namespace

// In a database whose LC_CTYPE is UTF-8 memo text is found through trigram indexes; in
// one whose LC_CTYPE is C (where Japanese text has no trigrams) the rows are read instead,
// and the server says so: either way the same as the file store.
TEST(PgPackageStoreTest, SearchesFindWhatTheFileStoreFinds) {
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        PgServer database(test_cluster().create_database("UTF8", locale));
        testing_support::TempDir folder;
        server::ServerSettings settings;
        settings.cache_path = folder.path();
        tarn::Lock lock;
        server::FilePackageStore files(settings, lock);
        files.open_search_index();
        compare_searches(files, database.core.packages());

        auto db = testing_support::PostgresCluster::connect_uri(database.uri);
        auto warning = server::PgSchema::text_search_warning(*db);
        EXPECT_EQ(warning.has_value(), std::string(locale) == "C");
        if (warning) {
            EXPECT_NE(warning->find("LC_CTYPE is 'C', not UTF-8"), std::string::npos) << *warning;
        }
    }
}

TEST(PgPackageStoreTest, SearchesRunOnTheirIndexes) {
    PgServer database(test_cluster().create_database());
    auto connection = testing_support::PostgresCluster::connect_uri(database.uri);
    server::PgConnection& rows = *connection;
    // Addresses and memos as varied as real ones (hex digits), a third of them emptied.
    rows.exec(
        "INSERT INTO vantord.packages (address, search_key, time, object_count, version, data, body, "
        "authors) "
        "SELECT convert_to(a, 'UTF8'), a, 1700000000 + i * 600, i % 3, 1, '\\x'::bytea, "
        "'memo ' || md5(i::text || 'b'), 'user ' || md5(i::text || 'a') FROM generate_series(1, 20000) i, "
        "LATERAL (SELECT 'http://' || md5(i::text) || '.example/' || i AS a) address");
    // What autovacuum does after so many rows: statistics, and the trigram indexes' pending
    // entries merged (until then their cost is not known well enough to be chosen).
    rows.exec("VACUUM ANALYZE vantord.packages");
    auto part_of_md5 = [&](const char* of) {
        return std::string(
            rows.exec("SELECT upper(substr(md5($1), 3, 12))", server::PgParams().text(of)).bytes(0, 0));
    };
    const std::uint32_t authors = share::kSearchAuthors;
    const char* const kScan = "";
    const struct {
        share::SearchQuery query;
        std::vector<const char*> indexes;  // one a statement; kScan: rows are read, not the index
    } cases[] = {
        {{share::kSearchOneDay, 1700000000 + 5000 * 600, 1, ""}, {" packages_time"}},
        {{share::kSearchDays, 1700000000 + 9000 * 600, 2, ""}, {" packages_time"}},
        {{share::kSearchText, 0, 0, part_of_md5("1234")}, {" packages_search"}},
        {{share::kSearchMemoText, 0, 0, part_of_md5("1234b")}, {" packages_body"}},
        {{share::kSearchMemoText, 0, 0, part_of_md5("4321a"), authors},
         {" packages_body", " packages_authors"}},
        // Longer than the LIKE pattern takes: narrowed by its start.
        {{share::kSearchMemoText, 0, 0, "memo " + std::string(64, 'f')}, {" packages_body"}},
        // Under three characters there is no trigram to look up.
        {{share::kSearchMemoText, 0, 0, "ab"}, {kScan}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.query.mode) + " '" + c.query.text + "'");
        std::vector<std::string> plans = plans_of(rows, c.query);
        ASSERT_EQ(plans.size(), c.indexes.size());
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (c.indexes[i] == kScan) {
                // Rows read in some order and filtered: a walk through the whole trigram
                // index would only cost more.
                EXPECT_EQ(plans[i].find(" packages_body"), std::string::npos) << plans[i];
                EXPECT_NE(plans[i].find("Filter: ((body ~~"), std::string::npos) << plans[i];
                continue;
            }
            // The index narrows the rows down (an Index Cond), not a walk through all of them.
            EXPECT_EQ(plans[i].find("Seq Scan"), std::string::npos) << plans[i];
            EXPECT_NE(plans[i].find(c.indexes[i]), std::string::npos) << plans[i];
            EXPECT_NE(plans[i].find("Index Cond"), std::string::npos) << plans[i];
        }
    }
}

TEST(PgPackageStoreTest, ConcurrentCrossingCommitsThroughTwoServersLoseNothing) {
    PgServer first(test_cluster().create_database());
    PgServer second(first.uri);
    const std::string address = "http://busy.test/";
    ASSERT_TRUE(first.core.packages().commit(*package_with(address, 0), std::nullopt, std::nullopt));
    // Each browser fetches, adds a stamp of its own and commits on the same connection, as
    // the share client does; many at once, through both servers.
    constexpr int kBrowsers = 12, kCommits = 8;
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> browsers;
    for (int b = 0; b < kBrowsers; ++b)
        browsers.emplace_back([&, b] {
            PgServer& server = b % 2 == 0 ? first : second;
            for (int c = 0; c < kCommits; ++c) {
                server::ConnectionState connection;
                auto fetch = share::package_fetch_request(address);
                tarn::Chunk request(fetch.tag());
                request.payload().write(fetch.payload().bytes().data(), fetch.payload().bytes().size());
                auto reply = server.core.handle(request, connection);
                memo::MemoPackage mine;
                if (!reply || !share::read_package(*reply, mine)) return;
                mine.last_receive = memo::now();
                auto stamp = std::make_unique<memo::StampObject>();
                stamp->name = std::to_string(b) + "/" + std::to_string(c);
                stamp->set_time(memo::now() + 3600);  // made after the receive
                mine.add_object(std::move(stamp));
                auto commit = share::package_commit_request(mine);
                auto answer = server.core.handle(commit, connection);
                if (answer && answer->tag() == share::tag::ACKM) ++acknowledged;
            }
        });
    for (auto& browser : browsers) browser.join();
    EXPECT_EQ(acknowledged.load(), kBrowsers * kCommits);
    auto stored = second.core.packages().copy_of(address);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->object_count(), static_cast<std::size_t>(kBrowsers * kCommits)) << "every stamp kept";
    auto row = testing_support::PostgresCluster::connect_uri(first.uri)->exec(
        "SELECT version FROM vantord.packages WHERE address = $1", server::PgParams().bytes(address));
    EXPECT_EQ(row.int64(0, 0), 1 + kBrowsers * kCommits) << "one version per change";
}

TEST(PgPackageStoreTest, DeleteEmptiesThePackageAndKeepsItsRow) {
    PgServer database(test_cluster().create_database());
    auto page = package_with("http://gone.test/", 3);
    page->page_width = 1280;
    {
        memo::ScopedClock clock([] { return kNow; });
        ASSERT_TRUE(database.core.packages().commit(*page, std::nullopt, std::nullopt));
    }
    {
        memo::ScopedClock clock([] { return kNow + 60; });
        ASSERT_TRUE(database.core.packages().remove("http://gone.test/", std::nullopt));
        ASSERT_TRUE(database.core.packages().remove("http://never.test/", std::nullopt))
            << "nothing to empty is no failure";
    }
    auto emptied = database.core.packages().copy_of("http://gone.test/");
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied->object_count(), 0u);
    EXPECT_EQ(emptied->time, kNow + 60);
    EXPECT_EQ(emptied->address, "http://gone.test/");
    EXPECT_EQ(emptied->page_width, 1280) << "emptied as the file store empties: the objects go";
    auto rows = testing_support::PostgresCluster::connect_uri(database.uri)
                    ->exec("SELECT address, object_count, version FROM vantord.packages");
    ASSERT_EQ(rows.rows(), 1) << "no row for a page never stored";
    EXPECT_EQ(rows.int32(0, 1), 0);
    EXPECT_EQ(rows.int64(0, 2), 2);
}

TEST(PgPackageStoreTest, AnOutageIsAnsweredErroAndNothingOfItIsStored) {
    PgServer database(test_cluster().create_database());
    auto commit = [&](int stamps) {
        return database.reply(share::package_commit_request(*package_with("http://outage.test/", stamps)));
    };
    ASSERT_EQ(commit(1), "ACKM");
    // Many clients at once share the pool's few connections.
    std::vector<std::thread> clients;
    for (int i = 0; i < 32; ++i)
        clients.emplace_back([&] {
            auto query = share::address_query_request({"http://outage.test/", 0, true});
            tarn::Chunk copy(query.tag());
            copy.payload().write(query.payload().bytes().data(), query.payload().bytes().size());
            database.core.handle(copy);
        });
    for (auto& client : clients) client.join();
    EXPECT_LE(database.pool->open_connections(), 4u) << "a pool, never a connection per client";

    ASSERT_TRUE(test_cluster().stop());
    const tarn::Chunk requests[] = {
        share::address_query_request({"http://outage.test/", 0, true}),
        share::package_fetch_request("http://outage.test/"),
        share::package_commit_request(*package_with("http://outage.test/", 2)),
        share::package_delete_request("http://outage.test/"),
        share::search_request({share::kSearchText, 0, 0, "outage"}),
        share::user_list_request(),
        share::message_send_request({"a", "b", "hi"}),
        share::message_poll_request("b"),
    };
    for (const tarn::Chunk& request : requests) EXPECT_EQ(database.reply(request), "ERRO") << request.tag();
    ASSERT_TRUE(test_cluster().start());
    // Back once the pause after the last failed attempt has passed.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const tarn::Chunk query = share::address_query_request({"http://outage.test/", 0, true});
    std::string answer;
    while ((answer = database.reply(query)) != "RURL" && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(answer, "RURL");
    EXPECT_EQ(database.core.packages().copy_of("http://outage.test/")->object_count(), 1u)
        << "neither the refused commit nor the refused delete was stored";
    EXPECT_EQ(commit(3), "ACKM");
}
