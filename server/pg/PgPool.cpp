/*
 * Lends a bounded set of connections under one mutex. `acquire` takes an idle connection of the
 * current epoch or opens one below `size`. `give_back` rolls back any leftover transaction and
 * keeps the connection only if it is still usable and of the current epoch. `run` wraps both
 * around the work, turning database failures into StoreUnavailable. `epoch_` counts outages, and
 * `down_`, `probing_` and `next_attempt_` let one caller at a time retry after each pause.
 */
#include "server/pg/PgPool.h"

#include <cstdio>

#include "foundation/stream/DebugLog.h"
#include "server/StoreUnavailable.h"
#include "server/pg/PgError.h"

namespace server {

namespace {
using Clock = std::chrono::steady_clock;
// The first run plus two more, only for failures whose retry may succeed.
constexpr int kRunsOfALosingTransaction = 3;
}  // namespace

PgPool::PgPool(PgConnectParams params, Options options)
    : params_(std::move(params)), options_(options), pause_(options.first_pause) {}

PgPool::~PgPool() = default;

bool PgPool::reachable() const {
    std::lock_guard lock(mutex_);
    return !down_;
}

std::size_t PgPool::open_connections() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void PgPool::lost_locked(std::uint64_t epoch, const std::string& why) {
    // Several connections of one epoch can fail together; only the first report advances the epoch
    // and the pause.
    if (epoch != epoch_) return;  // this outage is known already
    ++epoch_;
    if (!down_) {
        down_ = true;
        pause_ = options_.first_pause;
        std::fprintf(
            stderr,
            "vantord: the database %s is unreachable (%s); requests are answered ERRO until it is back\n",
            params_.shown().c_str(), why.c_str());
    }
    next_attempt_ = Clock::now() + pause_;
    // With the defaults, the first loss waits 250 ms, the next failed probe 500 ms, then 1 s and
    // onward, up to 8000 ms.
    pause_ = std::min(pause_ * 2, options_.longest_pause);
}

PgPool::Held PgPool::acquire() {
    std::unique_lock lock(mutex_);
    const auto deadline = Clock::now() + options_.wait_for_connection;
    for (;;) {
        // While down, every caller but one fails at once: that one arrives after the pause with no
        // probe running, and becomes the probe.
        if (down_ && (probing_ || Clock::now() < next_attempt_))
            throw StoreUnavailable("the database is unreachable; waiting before the next attempt");
        while (!idle_.empty()) {
            Held held = std::move(idle_.back());
            idle_.pop_back();
            if (held.epoch == epoch_ && held.connection->still_open()) return held;
            --open_;  // went with the database, or closed by the server while idle
        }
        if (open_ < options_.size) {
            // Counted before unlocking, so threads connecting at the same time cannot together
            // exceed `size`.
            ++open_;
            const bool probe = down_;
            probing_ = probing_ || probe;
            const std::uint64_t epoch = epoch_;
            lock.unlock();
            std::unique_ptr<PgConnection> connection;
            std::string failure;
            try {
                connection = std::make_unique<PgConnection>(params_);
            } catch (const PgError& e) {
                failure = e.what();
            }
            lock.lock();
            if (probe) probing_ = false;
            if (!connection) {
                --open_;
                // The epoch read before connecting is used, so a loss already reported by another
                // thread is not counted twice.
                lost_locked(epoch, failure);
                // Wakes every waiter, so they see the outage and fail now instead of waiting out
                // their deadline.
                returned_.notify_all();
                throw StoreUnavailable("the database cannot be reached: " + failure);
            }
            // Only a successful probe clears the outage.
            if (probe && down_) {
                down_ = false;
                pause_ = options_.first_pause;
                std::fprintf(stderr, "vantord: the database %s is reachable again\n",
                             params_.shown().c_str());
            }
            return Held{std::move(connection), epoch_};
        }
        // The deadline is fixed once per call, so repeated wake-ups never extend the total wait.
        if (returned_.wait_until(lock, deadline) == std::cv_status::timeout)
            throw StoreUnavailable("no database connection was free in time");
    }
}

void PgPool::give_back(Held held) {
    bool usable = !held.connection->broken();
    // The next borrower must get the connection outside any transaction; a failed rollback drops
    // it.
    if (usable && held.connection->in_transaction()) {
        try {
            held.connection->exec("ROLLBACK");
        } catch (const PgError&) {
            usable = false;
        }
    }
    std::lock_guard lock(mutex_);
    if (usable && held.epoch == epoch_)
        idle_.push_back(std::move(held));
    else
        --open_;
    returned_.notify_one();
}

void PgPool::run(const std::function<void(PgConnection&)>& work) {
    for (int run = 1;; ++run) {
        Held held = acquire();
        try {
            work(*held.connection);
        } catch (const PgError& e) {
            // A lost connection is not given back: it leaves the count, the pool enters back-off,
            // and nothing is retried.
            if (e.connection_lost() || held.connection->broken()) {
                {
                    std::lock_guard lock(mutex_);
                    --open_;
                    lost_locked(held.epoch, e.what());
                    returned_.notify_all();
                }
                throw StoreUnavailable(e.what());
            }
            give_back(std::move(held));
            // Given back first, so the next run acquires a connection afresh.
            if (e.retry_may_succeed() && run < kRunsOfALosingTransaction) continue;
            tarn::dlog() << "database: " << e.what() << "\n";
            throw StoreUnavailable(e.what());
        } catch (...) {
            give_back(std::move(held));
            throw;
        }
        give_back(std::move(held));
        return;
    }
}

void PgPool::run_now(const std::function<void(PgConnection&)>& work) {
    // The constructor's PgError propagates and the back-off state is never checked; joining the
    // count and epoch lets `give_back` treat it like any other.
    Held held{std::make_unique<PgConnection>(params_), 0};
    {
        std::lock_guard lock(mutex_);
        held.epoch = epoch_;
        ++open_;
    }
    try {
        work(*held.connection);
    } catch (...) {
        give_back(std::move(held));
        throw;
    }
    give_back(std::move(held));
}

}  // namespace server
