#pragma once

// The protocol suite of the real vantord, one table of cases for every store: each test
// program instantiates it with the stores it can run (files here, PostgreSQL where a
// cluster is at hand).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VantordProcess.h"
#include "share/client/ShareClient.h"
#include "support/TempDir.h"

namespace testing_support {

struct VantordBackend {
    std::string name;
    // The arguments that give a new vantord an empty store of this kind.
    std::function<std::vector<std::string>()> fresh_store;
    // Packages are files in the data folder's Memo/.
    bool package_files = false;
};

inline void PrintTo(const VantordBackend& backend, std::ostream* out) { *out << backend.name; }

inline std::string backend_name(const ::testing::TestParamInfo<VantordBackend>& info) {
    return info.param.name;
}

class VantordProtocol : public ::testing::TestWithParam<VantordBackend> {
protected:
    void SetUp() override {
        store_ = GetParam().fresh_store();
        server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, dir_.path(), store_);
        ASSERT_TRUE(server_->running()) << server_->first_line();
    }
    void restart() {
        ASSERT_EQ(server_->stop(), 0);
        restart_stopped();
    }
    // Starts the server again after the test stopped it.
    void restart_stopped() {
        server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, dir_.path(), store_);
        ASSERT_TRUE(server_->running());
    }
    share::ShareClient client() { return share::ShareClient("127.0.0.1", server_->port()); }

    TempDir dir_;
    std::vector<std::string> store_;
    std::unique_ptr<VantordProcess> server_;
};

}  // namespace testing_support
