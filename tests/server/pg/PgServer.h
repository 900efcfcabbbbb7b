#pragma once

// A server core on a database of the test cluster, in this process: for the store's own
// behaviour (versions, merges, indexes, outages) without a socket in between.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PgTestCluster.h"
#include "foundation/stream/MemoryStream.h"
#include "server/ServerCore.h"
#include "server/pg/PgAccountStore.h"
#include "server/pg/PgDatabase.h"
#include "server/pg/PgMessageCenter.h"
#include "server/pg/PgPackageStore.h"
#include "server/pg/PgPool.h"
#include "support/TempDir.h"

namespace testing_support {

struct PgServer {
    explicit PgServer(std::string database_uri) : uri(std::move(database_uri)) {
        std::string error;
        auto store = server::StoreUri::parse(uri, error);
        pool = server::open_database(*store, 4, error);
        EXPECT_TRUE(pool) << error;
        if (pool)
            core.use_stores(std::make_unique<server::PgPackageStore>(pool),
                            std::make_unique<server::PgMessageCenter>(pool),
                            std::make_unique<server::PgAccountStore>(pool), *store);
    }

    // The reply's tag ("" for none) to a request, alone on its connection or on `connection`.
    std::string reply(const tarn::Chunk& request, server::ConnectionState* connection = nullptr) {
        tarn::Chunk copy(request.tag());
        copy.payload().write(request.payload().bytes().data(), request.payload().bytes().size());
        server::ConnectionState alone;
        auto answer = core.handle(copy, connection != nullptr ? *connection : alone);
        if (!answer) return "";
        last = std::move(*answer);
        return tarn::chunk_bytes(last).substr(0, 4);
    }

    std::string uri;
    TempDir dir;
    server::ServerCore core{dir.path()};
    std::shared_ptr<server::PgPool> pool;
    tarn::Chunk last;
};

}  // namespace testing_support
