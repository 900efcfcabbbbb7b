// The protocol and accounts suites (VantordProtocolTest.cpp, VantordAccountsTest.cpp) over
// the database store: each test's vantord gets a new database of the program's cluster.
#include "PgTestCluster.h"
#include "VantordAccounts.h"
#include "VantordProtocol.h"

using testing_support::VantordAccounts;
using testing_support::VantordProtocol;

namespace {

const testing_support::VantordBackend kPostgres{
    "postgresql",
    [] { return std::vector<std::string>{"--store", testing_support::test_cluster().create_database()}; },
    false};

}  // namespace

INSTANTIATE_TEST_SUITE_P(PostgreSql, VantordProtocol, ::testing::Values(kPostgres), testing_support::backend_name);
INSTANTIATE_TEST_SUITE_P(PostgreSql, VantordAccounts, ::testing::Values(kPostgres), testing_support::backend_name);
