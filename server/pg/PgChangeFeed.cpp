/*
 * Runs a worker thread that keeps a dedicated PostgreSQL connection listening on the notice
 * channel and turns each notification into a call on the change listener. `open` makes the eventfd
 * that wakes the thread and tries the first connect on the owner's thread. `run` then loops: while
 * the connection is gone it reconnects with doubling pauses; otherwise it polls the connection
 * socket and the eventfd together. `connect` and `lose` share `lost_`, so each outage is reported
 * once and ends with `notices_lost`. Row notices are resolved by a query on the same connection.
 */
#include "server/pg/PgChangeFeed.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "foundation/stream/DebugLog.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgError.h"
#include "server/pg/PgNotice.h"

namespace server {

PgChangeFeed::PgChangeFeed(PgConnectParams params, ChangeListener& listener)
    : params_(std::move(params)), listener_(listener) {}

PgChangeFeed::~PgChangeFeed() { stop(-1); }

bool PgChangeFeed::open() {
    // Non-blocking, so `run` can drain the counter by reading until a read fails instead of
    // blocking on an empty one.
    wake_fd_ = tarn::UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_fd_.valid()) {
        std::fprintf(stderr, "vantord: notices of other servers are off (no eventfd)\n");
        return false;
    }
    if (connect()) return true;
    lost_ = true;  // subscribers that come before the first listen may miss a change
    return false;
}

void PgChangeFeed::wake() {
    const std::uint64_t one = 1;
    // A full counter wakes the thread as well as a written one.
    if (wake_fd_.valid() && ::write(wake_fd_.get(), &one, sizeof one) < 0) return;
}

bool PgChangeFeed::connect() {
    try {
        auto connection = std::make_unique<PgConnection>(params_);
        // If `LISTEN` throws, the local connection is destroyed and `connection_` stays null, so
        // `run` tries again later.
        connection->exec(std::string("LISTEN ") + PgNotice::kChannel);
        connection_ = std::move(connection);
    } catch (const PgError& e) {
        lose(e.what());
        return false;
    }
    // Subscribers are told to look again only after `LISTEN` is in place, so a change made after
    // their look is heard.
    if (lost_) {
        lost_ = false;
        std::fprintf(stderr, "vantord: notices from the database %s resumed; subscribers look again\n",
                     params_.shown().c_str());
        listener_.notices_lost();
    }
    return true;
}

void PgChangeFeed::lose(const std::string& why) {
    // The connection is dropped on every failure; the message is printed only on the first one of
    // an outage.
    connection_.reset();
    if (lost_) return;
    lost_ = true;
    std::fprintf(stderr, "vantord: notices from the database %s stopped (%s)\n", params_.shown().c_str(),
                 why.c_str());
}

bool PgChangeFeed::pause(std::chrono::milliseconds limit) {
    pollfd entry{wake_fd_.get(), POLLIN, 0};
    ::poll(&entry, 1, static_cast<int>(limit.count()));
    return !stop_requested();
}

int PgChangeFeed::run() {
    if (!wake_fd_.valid()) return 0;  // `open` said why
    std::chrono::milliseconds wait = kFirstPause;
    while (!stop_requested()) {
        if (!connection_) {
            if (!connect()) {
                if (!pause(wait)) break;
                // Pauses run 250, 500, 1000, 2000, 4000, 8000 ms, then stay at 8000 until a
                // connect succeeds.
                wait = std::min(wait * 2, kLongestPause);
                continue;
            }
            // After a successful connect the next outage starts again from the shortest pause.
            wait = kFirstPause;
        }
        if (connection_->socket() < 0) {
            lose("the connection has no socket");
            continue;
        }
        pollfd entries[2] = {{connection_->socket(), POLLIN, 0}, {wake_fd_.get(), POLLIN, 0}};
        // No timeout: only data on the socket, a hangup or a wake ends the wait.
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR) continue;
            lose("poll failed");
            continue;
        }
        // A wake is handled first; draining the counter and going round again lets the loop test
        // for a stop. Pending socket data is still ready on the next poll.
        if (entries[1].revents != 0) {
            std::uint64_t count;
            while (::read(wake_fd_.get(), &count, sizeof count) > 0) {
            }
            continue;
        }
        if (entries[0].revents == 0) continue;
        if (!connection_->read_input()) {
            lose("the connection closed");
            continue;
        }
        try {
            dispatch();
        } catch (const PgError& e) {
            if (e.connection_lost() || connection_->broken())
                lose(e.what());
            else
                tarn::dlog() << "notice feed: " << e.what() << "\n";
        }
    }
    // The connection is closed on the feed's own thread once the loop ends.
    connection_.reset();
    return 0;
}

void PgChangeFeed::dispatch() {
    while (auto payload = connection_->next_notification(PgNotice::kChannel)) tell(*payload);
}

void PgChangeFeed::tell(const std::string& payload) {
    std::optional<PgNotice::Parsed> notice = PgNotice::parse(payload);
    if (!notice) {
        tarn::dlog() << "notice feed: a notice of no known form dropped (" << payload.size() << " bytes)\n";
        return;
    }
    using Kind = PgNotice::Parsed::Kind;
    switch (notice->kind) {
        case Kind::Package:
            listener_.package_changed(notice->name, notice->time, notice->committer);
            return;
        case Kind::Message:
            listener_.message_waiting(notice->name);
            return;
        case Kind::PackageRow: {
            // The row as it is now: a later change of it comes with a notice of its own.
            PgResult row = connection_->exec("SELECT address, time FROM vantord.packages WHERE id = $1",
                                             PgParams().int64(notice->row));
            // A row deleted before this query returns nothing, and no one is told.
            if (row.rows() == 1)
                listener_.package_changed(std::string(row.bytes(0, 0)), row.int64(0, 1), notice->committer);
            return;
        }
        case Kind::MessageRow: {
            // Gone: handed over already, nobody waits for it.
            PgResult row = connection_->exec("SELECT recipient FROM vantord.messages WHERE id = $1",
                                             PgParams().int64(notice->row));
            if (row.rows() == 1) listener_.message_waiting(std::string(row.bytes(0, 0)));
            return;
        }
    }
}

}  // namespace server
