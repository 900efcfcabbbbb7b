#pragma once

#include <stdexcept>
#include <string>

namespace server {

// A statement or connection that failed: libpq's message (it never holds a password), the
// SQLSTATE when the server sent one, and whether the connection is gone with it.
class PgError : public std::runtime_error {
public:
    PgError(const std::string& what, std::string sqlstate, bool connection_lost)
        : std::runtime_error(what), sqlstate_(std::move(sqlstate)), connection_lost_(connection_lost) {}

    const std::string& sqlstate() const { return sqlstate_; }
    bool connection_lost() const { return connection_lost_; }
    // A transaction that lost to another one and may simply run again.
    bool retry_may_succeed() const { return sqlstate_ == "40001" || sqlstate_ == "40P01"; }

private:
    std::string sqlstate_;
    bool connection_lost_;
};

}  // namespace server
