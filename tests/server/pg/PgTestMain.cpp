// The tests of the database store share one throwaway PostgreSQL cluster, made before the
// first test and dropped after the last; each test takes a database of its own. Without
// PostgreSQL installed the program says so and ends with 77, which ctest reports as
// skipped; where PELKO_REQUIRE_POSTGRES is set (CI) that is a failure instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "PgTestCluster.h"

namespace {

class ClusterEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        testing_support::test_cluster_instance() = std::make_unique<testing_support::PostgresCluster>();
        ASSERT_TRUE(testing_support::test_cluster().ok()) << testing_support::test_cluster().error();
    }
    void TearDown() override { testing_support::test_cluster_instance().reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (auto why = testing_support::PostgresCluster::missing()) {
        const char* required = std::getenv("PELKO_REQUIRE_POSTGRES");
        if (required != nullptr && *required != '\0') {
            std::fprintf(stderr, "The database store's tests must run here, but %s.\n", why->c_str());
            return 1;
        }
        std::printf(
            "Skipped: the database store's tests need PostgreSQL, and %s (scripts/install-deps installs "
            "it).\n",
            why->c_str());
        return 77;
    }
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);
    return RUN_ALL_TESTS();
}
