#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/pg/PgConnectParams.h"
#include "server/pg/PgParams.h"
#include "server/pg/PgResult.h"

typedef struct pg_conn PGconn;

namespace server {

// One open connection to the database; owns its PGconn. One thread at a time (the pool
// lends it out).
class PgConnection {
public:
    // Connects now; throws PgError (connection lost) when it cannot.
    explicit PgConnection(const PgConnectParams& params);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement with its parameters and answers its rows in binary form. Throws
    // PgError when it fails (the transaction it was part of is then aborted).
    PgResult exec(std::string_view sql, const PgParams& params = PgParams());
    // Runs statements without parameters or rows (a schema script) in one go.
    void exec_script(std::string_view sql);

    // Whether the connection is open: false once the server closed it (an idle connection
    // of a database that restarted meanwhile). Reads only what is waiting; never blocks.
    bool still_open();
    // For a connection that LISTENs: its socket, to wait on; `read_input` takes what
    // arrived (false when the connection is gone); `next_notification` answers the payload
    // of the next notification on `channel` that arrived, nullopt when there is none
    // (notifications on other channels are dropped).
    int socket() const;
    bool read_input();
    std::optional<std::string> next_notification(std::string_view channel);
    // Inside a transaction (also a failed one that waits for its ROLLBACK).
    bool in_transaction() const;
    bool broken() const;
    // A quoted identifier (a schema name read from the catalog).
    std::string quote_identifier(std::string_view name);

private:
    [[noreturn]] void fail(const char* what, PGresult* result);

    PGconn* connection_ = nullptr;
};

}  // namespace server
