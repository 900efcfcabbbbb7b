#pragma once

#include <memory>

#include "support/PostgresCluster.h"

namespace testing_support {

// The cluster of this test program (see PgTestMain.cpp).
inline std::unique_ptr<PostgresCluster>& test_cluster_instance() {
    static std::unique_ptr<PostgresCluster> cluster;
    return cluster;
}
inline PostgresCluster& test_cluster() { return *test_cluster_instance(); }

}  // namespace testing_support
