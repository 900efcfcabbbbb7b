// The protocol suite (VantordProtocolTest.cpp) over the database store: each test's vantord
// gets a new database of the program's cluster.
#include "PgTestCluster.h"
#include "VantordProtocol.h"

using testing_support::VantordProtocol;

INSTANTIATE_TEST_SUITE_P(
    PostgreSql, VantordProtocol,
    ::testing::Values(testing_support::VantordBackend{
        "postgresql",
        [] {
            return std::vector<std::string>{"--store", testing_support::test_cluster().create_database()};
        },
        false}),
    testing_support::backend_name);
