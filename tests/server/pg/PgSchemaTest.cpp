// The schema at start-up: created once even by servers starting together, kept as it is by
// later starts, and a newer one than this program knows refused with a clear message.
#include <gtest/gtest.h>

#include <thread>

#include "PgTestCluster.h"
#include "server/pg/PgDatabase.h"
#include "server/pg/PgPool.h"
#include "server/pg/PgSchema.h"

using testing_support::PostgresCluster;
using testing_support::test_cluster;

TEST(PgSchemaTest, CreatedOnceByServersStartingTogetherAndANewerOneIsRefused) {
    const std::string uri = test_cluster().create_database();
    std::string error;
    auto store = server::StoreUri::parse(uri, error);
    std::vector<std::shared_ptr<server::PgPool>> pools(4);
    std::vector<std::string> errors(pools.size());
    std::vector<std::thread> starts;
    for (std::size_t i = 0; i < pools.size(); ++i)
        starts.emplace_back([&, i] { pools[i] = server::open_database(*store, 2, errors[i]); });
    for (auto& start : starts) start.join();
    for (std::size_t i = 0; i < pools.size(); ++i) EXPECT_TRUE(pools[i]) << errors[i];
    auto db = PostgresCluster::connect_uri(uri);
    EXPECT_EQ(server::PgSchema::version_in(*db), server::PgSchema::kVersion);
    EXPECT_EQ(db->exec("SELECT count(*)::int FROM vantord.schema_version").int32(0, 0), 1);

    db->exec("INSERT INTO vantord.users (name, last_seen) VALUES ('kept', 1)");
    EXPECT_TRUE(server::open_database(*store, 1, error)) << error;
    EXPECT_EQ(db->exec("SELECT count(*)::int FROM vantord.users").int32(0, 0), 1)
        << "a later start changes nothing";

    db->exec("UPDATE vantord.schema_version SET version = $1",
             server::PgParams().int32(server::PgSchema::kVersion + 1));
    EXPECT_FALSE(server::open_database(*store, 1, error));
    EXPECT_NE(
        error.find("schema version " + std::to_string(server::PgSchema::kVersion + 1) + ", newer than this"),
        std::string::npos)
        << error;
    EXPECT_EQ(error.find(test_cluster().password()), std::string::npos) << error;
}

TEST(PgSchemaTest, ADatabaseOfAnotherEncodingThanUtf8IsRefused) {
    // Memo text in it could not hold every character: a commit of one would never be stored.
    const std::string uri = test_cluster().create_database("LATIN1", "C");
    std::string error;
    auto store = server::StoreUri::parse(uri, error);
    EXPECT_FALSE(server::open_database(*store, 1, error));
    EXPECT_NE(error.find("its encoding is LATIN1, and Vantord needs UTF8"), std::string::npos) << error;
    EXPECT_EQ(server::PgSchema::version_in(*PostgresCluster::connect_uri(uri)), 0) << "nothing was made";
}

TEST(PgSchemaTest, AnUnreachableOrMistypedStoreEndsTheStartWithItsReason) {
    std::string error;
    auto wrong = server::StoreUri::parse(
        "postgresql://postgres:wrong-pw@localhost:" + test_cluster().port() + "/t1", error);
    EXPECT_FALSE(server::open_database(*wrong, 1, error));
    EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
    EXPECT_EQ(error.find("wrong-pw"), std::string::npos) << error;
    auto garbled = server::StoreUri::parse("postgresql://u:se%ZZcret@h/db", error);
    EXPECT_FALSE(server::open_database(*garbled, 1, error));
    EXPECT_EQ(error.find("cret"), std::string::npos) << error;
}
