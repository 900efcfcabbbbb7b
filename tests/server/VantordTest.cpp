// The real vantord program: the protocol suite over the file store, and what the program
// itself does at start.
#include <gtest/gtest.h>

#include "VantordAccounts.h"
#include "VantordProcess.h"
#include "VantordProtocol.h"
#include "support/TempDir.h"

using testing_support::TempDir;
using testing_support::VantordAccounts;
using testing_support::VantordBackend;
using testing_support::VantordProcess;
using testing_support::VantordProtocol;

// The file store needs no extra arguments, so each server gets only the fixture's temporary data
// folder; package_files is true, so the protocol suite also checks for the package files under
// Memo/.
INSTANTIATE_TEST_SUITE_P(Files, VantordProtocol,
                         ::testing::Values(VantordBackend{"files", [] { return std::vector<std::string>{}; },
                                                          true}),
                         testing_support::backend_name);

INSTANTIATE_TEST_SUITE_P(Files, VantordAccounts,
                         ::testing::Values(VantordBackend{"files", [] { return std::vector<std::string>{}; },
                                                          true}),
                         testing_support::backend_name);

// Both refusals are read through stop(). It signals and reaps a process whose first line named no
// port, so running() is false, and it returns that process's exit status: 1 for a second instance
// on the same data folder, 2 for a port that is already taken.
TEST(VantordProgram, SecondInstanceAndBusyPortEndAtOnce) {
    TempDir dir;
    VantordProcess first(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(first.running());
    VantordProcess second(VANTORD_BINARY, dir.path());
    EXPECT_FALSE(second.running());
    EXPECT_EQ(second.stop(), 1);

    TempDir other;
    VantordProcess busy(VANTORD_BINARY, other.path(), {"--port", std::to_string(first.port())});
    EXPECT_FALSE(busy.running());
    EXPECT_EQ(busy.stop(), 2);
    EXPECT_EQ(first.stop(), 0);
}
