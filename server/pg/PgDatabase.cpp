/*
 * Opens the database store at start-up. It reads the URI into libpq parameters, builds a pool of
 * pool_size connections, and runs the schema preparation and the text-search check at once through
 * run_now. A bad host, login or schema therefore ends start-up with a masked message instead of
 * failing the first request.
 */
#include "server/pg/PgDatabase.h"

#include <cstdio>

#include "server/pg/PgConnectParams.h"
#include "server/pg/PgError.h"
#include "server/pg/PgPool.h"
#include "server/pg/PgSchema.h"

namespace server {

std::shared_ptr<PgPool> open_database(const StoreUri& uri, std::size_t pool_size, std::string& error) {
    std::optional<PgConnectParams> params = PgConnectParams::parse(uri, error);
    if (!params) return nullptr;
    PgPool::Options options;
    options.size = pool_size;
    auto pool = std::make_shared<PgPool>(*params, options);
    try {
        pool->run_now([&](PgConnection& db) {
            PgSchema::prepare(db);
            if (auto warning = PgSchema::text_search_warning(db))
                std::fprintf(stderr, "vantord: the store %s: %s\n", uri.masked().c_str(), warning->c_str());
        });
    } catch (const PgSchema::Refused& e) {
        error = "the store " + uri.masked() + " cannot be used: " + e.what();
        return nullptr;
    } catch (const PgError& e) {
        error = "the store " + uri.masked() + " cannot be used: " + e.what();
        return nullptr;
    }
    return pool;
}

}  // namespace server
