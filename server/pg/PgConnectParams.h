#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/StoreUri.h"

namespace server {

// The libpq parameters of a store URI, with the server's own defaults where the URI says
// nothing: a connect time-out and a TCP user time-out (a database host that drops packets
// must not hold a request for minutes), TCP keepalives, the application name. What the URI leaves out entirely
// (host, user, password) libpq takes from its environment and ~/.pgpass, as `psql` does.
class PgConnectParams {
public:
    static constexpr const char* kConnectTimeout = "3";  // seconds

    // nullopt, with a reason in `error` that shows the URI masked, when libpq cannot read it.
    static std::optional<PgConnectParams> parse(const StoreUri& uri, std::string& error);

    // NULL-terminated arrays for PQconnectdbParams; valid while this object lives unchanged.
    std::vector<const char*> keywords() const;
    std::vector<const char*> values() const;
    // The URI with its password masked, for messages.
    const std::string& shown() const { return shown_; }

private:
    void set(const std::string& keyword, const std::string& value);

    std::vector<std::pair<std::string, std::string>> parameters_;
    std::string shown_;
};

}  // namespace server
