#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/pg/PgConnectParams.h"
#include "server/pg/PgConnection.h"

namespace server {

// The database connections of one server: at most `size`, opened when needed and kept,
// lent to one request at a time. Never one per client: a thousand connections share them.
//
// A lost connection (or one that cannot be opened) puts the pool in back-off: every call
// fails at once with StoreUnavailable (ERRO to the client) until a pause has passed; then
// one call tries a connection again, and the pause doubles on each failure up to
// `longest_pause`. Connections opened before a loss are not lent again (they went with the
// database); an idle one the server closed meanwhile is dropped before it is lent. The
// first failure of an outage and the recovery are written to standard error once each.
//
// Threads: any thread may call `run`. The pool must outlive every call.
class PgPool {
public:
    struct Options {
        std::size_t size = 8;
        std::chrono::milliseconds first_pause{250};
        std::chrono::milliseconds longest_pause{8000};
        // How long a call waits for a connection while all are lent out.
        std::chrono::milliseconds wait_for_connection{10000};
    };

    PgPool(PgConnectParams params, Options options);
    ~PgPool();
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    // Runs `work` with a connection (outside any transaction when it gets it; a transaction
    // it leaves open is rolled back). A transaction that lost to another one runs again (a
    // few times). Any database failure ends in StoreUnavailable; `work` must answer the
    // client only from what it returned, never from a half-run.
    void run(const std::function<void(PgConnection&)>& work);

    // Opens a connection now and lends it to `work` without the back-off rules (start-up:
    // the schema). Throws PgError.
    void run_now(const std::function<void(PgConnection&)>& work);

    const PgConnectParams& params() const { return params_; }
    // Whether the last attempt reached the database (false during back-off).
    bool reachable() const;
    std::size_t open_connections() const;

private:
    struct Held {
        std::unique_ptr<PgConnection> connection;
        std::uint64_t epoch = 0;
    };
    Held acquire();
    void give_back(Held held);
    // With mutex_ held: a loss seen on a connection of `epoch` (an older one was seen already).
    void lost_locked(std::uint64_t epoch, const std::string& why);

    const PgConnectParams params_;
    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<Held> idle_;  // guarded by mutex_
    std::size_t open_ = 0;    // lent and idle; guarded by mutex_
    std::uint64_t epoch_ = 0;
    bool down_ = false;
    bool probing_ = false;  // one call tries to reach the database after a pause
    std::chrono::steady_clock::time_point next_attempt_;
    std::chrono::milliseconds pause_;
};

}  // namespace server
