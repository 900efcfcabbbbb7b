#pragma once

#include <memory>
#include <string>

#include "server/StoreUri.h"

namespace server {

class PgPool;

// Opens the database store of a URI at start-up: checks the URI, connects once (so a
// wrong host, user or password ends the start with libpq's reason), creates or migrates
// the schema and answers the pool the stores share; null with a message for the
// administrator in `error` (the URI masked) when any of it fails.
std::shared_ptr<PgPool> open_database(const StoreUri& uri, std::size_t pool_size, std::string& error);

}  // namespace server
