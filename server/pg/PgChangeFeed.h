#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "foundation/net/UniqueFd.h"
#include "foundation/net/WorkerThread.h"
#include "server/ChangeListener.h"
#include "server/pg/PgConnectParams.h"

namespace server {

class PgConnection;

// Tells this server's subscribers of every change made through any server of the database:
// on a thread and a connection of its own it LISTENs for the notices the stores' statements
// send (PgNotice) and hands each to the change listener (the notifier thread). This
// server's own changes come this way too; the core does not report them itself.
//
// While the connection is lost (the database restarts, or cannot be reached) it connects
// again with back-off, a quarter of a second doubling up to 8 s. Changes made meanwhile
// were not heard: once it listens again every subscriber gets RSYN (`notices_lost`). Standard
// error says once when notices stopped and once when they resumed, the URI masked. A host
// that vanishes without a word is noticed by TCP keepalives (see PgConnectParams).
//
// Threads: the owner calls `open`, `start` and `stop`; the listener is called from this
// thread only. A connect in progress is not interrupted: stopping waits for it, at most
// the connect time-out.
class PgChangeFeed : public tarn::WorkerThread {
public:
    static constexpr std::chrono::milliseconds kFirstPause{250};
    static constexpr std::chrono::milliseconds kLongestPause{8000};

    // `listener` outlives this object.
    PgChangeFeed(PgConnectParams params, ChangeListener& listener);
    ~PgChangeFeed() override;

    // Connects and listens now, before the server serves, so that no change goes unheard
    // between the start and the first subscriber. False when the database cannot be reached
    // or the wake descriptor cannot be made: the thread keeps trying, and subscribers get
    // RSYN when it succeeds.
    bool open();

protected:
    int run() override;
    void wake() override;

private:
    bool connect();
    void lose(const std::string& why);
    // Waits up to `limit` for a stop; false when one was requested.
    bool pause(std::chrono::milliseconds limit);
    // Hands the notices that arrived to the listener.
    void dispatch();
    void tell(const std::string& payload);

    const PgConnectParams params_;
    ChangeListener& listener_;
    tarn::UniqueFd wake_fd_;
    std::unique_ptr<PgConnection> connection_;  // this thread (the owner's before `start`)
    bool lost_ = false;                         // notices may have gone unheard since the last listen
};

}  // namespace server
