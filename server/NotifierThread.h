#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/net/SocketStream.h"
#include "foundation/net/UniqueFd.h"
#include "foundation/net/WorkerThread.h"
#include "foundation/stream/Chunk.h"
#include "server/ChangeListener.h"
#include "server/ServerSettings.h"
#include "server/SubscriptionIndex.h"
#include "share/protocol/SubscriptionReply.h"

namespace server {

// Holds every notice connection (plain or TLS) on one thread, over epoll: a connection whose SUBS was
// answered "subscribed" leaves its handler thread (which goes back to accepting), so held
// connections cost a socket and a few hundred bytes each, never a thread.
//
// Notices are marked in the subscription index by whichever thread reports a change (the
// `ChangeListener` side) and written by this thread when a connection can take them, never
// waiting for one: each connection has at most one batch of notices on its way (plus the
// SUBA of a SUBS), and a later SUBS is read only once that batch is out. A connection with
// nothing written for a heartbeat period gets BEAT; one that stays unwritable for the stall
// time is closed; one that closes, breaks, sends a malformed SUBS or a chunk over 1 MiB is
// closed. Chunks other than SUBS on a notice connection are read and dropped.
//
// Threads: the owner calls `open`, `start` and `stop_all` (also from the destructor);
// handler threads call `subscribe`; any thread the `ChangeListener` functions and the
// counts. One mutex guards the index and the connections handed over but not yet taken;
// it is held for memory work only, never across a socket call that can wait.
class NotifierThread : public tarn::WorkerThread, public ChangeListener {
public:
    using Clock = std::chrono::steady_clock;
    // Largest SUBS (and any other chunk) taken on a notice connection.
    static constexpr std::size_t kMaxSubscriptionBytes = 1 << 20;

    struct Limits {
        int max_subscribers = ServerSettings::kDefaultMaxSubscribers;
        int max_addresses = ServerSettings::kDefaultMaxSubscribedAddresses;
        std::chrono::seconds heartbeat{ServerSettings::kDefaultHeartbeat};
        std::chrono::seconds stall{ServerSettings::kDefaultStallTimeout};
    };
    static Limits limits_of(const ServerSettings& settings);

    explicit NotifierThread(const Limits& limits);
    ~NotifierThread() override;

    // Creates the epoll set and its wake descriptor, before `start`; false when the system
    // refuses them (the server then runs without notices: SUBS is dropped as unknown).
    bool open();
    bool is_open() const { return epoll_.valid(); }

    // A handler thread read a SUBS on `connection` (it answered every earlier request).
    // `user`, when given, is the user the connection was served as: this SUBS and every
    // later one on the connection subscribe that user, whatever name they carry.
    // Raises IOException "malformed payload" for a SUBS that does not parse. `taken`: the
    // subscription holds and this thread now owns the connection (the stream holds no
    // socket any more) and sends the SUBA itself, before any notice; the handler is done
    // with it. Otherwise the handler sends `reply` (status full or too many addresses) and
    // keeps serving the connection.
    struct Handover {
        share::SubscriptionReply reply;
        bool taken = false;
    };
    Handover subscribe(tarn::SocketStream& connection, tarn::Chunk& request,
                       const std::optional<std::string>& user = std::nullopt);

    void package_changed(const std::string& address, memo::Time time,
                         std::optional<std::uint32_t> committer) override;
    void message_waiting(const std::string& user) override;
    void notices_lost() override;

    // Ends the thread and closes every notice connection; later subscriptions are answered
    // "full". Safe to call more than once.
    void stop_all();

    // Changes at every start of the server (random).
    std::uint32_t epoch() const { return epoch_; }
    std::size_t subscriber_count() const;

protected:
    int run() override;
    void wake() override { signal(); }

private:
    struct Connection;
    using Id = SubscriptionIndex::Id;

    void signal();
    Id fresh_id();  // mutex_ held
    share::SubscriptionReply reply(share::SubscriptionStatus status, Id id) const;
    // Moves the connections handed over into the epoll set; their ids go to `touched`.
    void take_incoming(std::vector<Id>& touched);
    // Writes what each connection has pending, when it can take it.
    void deliver(const std::vector<Id>& touched);
    void read_input(Connection& connection);
    // False when the connection was closed.
    bool parse_input(Connection& connection);
    void flush(Connection& connection);
    // One non-blocking send or receive on the connection, through its TLS channel when it
    // has one; answers as send and recv do (errno EAGAIN when it would wait).
    static ssize_t send_some(Connection& connection, const char* bytes, std::size_t count);
    static ssize_t receive_some(Connection& connection, char* buffer, std::size_t capacity);
    void close(Id id, const char* why);
    void sweep(Clock::time_point now);

    const Limits limits_;
    const std::uint32_t epoch_;
    tarn::UniqueFd epoll_;
    tarn::UniqueFd wake_fd_;

    mutable std::mutex mutex_;
    SubscriptionIndex index_;                                          // guarded by mutex_
    std::vector<std::unique_ptr<Connection>> incoming_;                // guarded by mutex_
    bool stopping_ = false;                                            // guarded by mutex_
    std::unordered_map<Id, std::unique_ptr<Connection>> connections_;  // this thread only
    std::uint64_t round_ = 0;                                          // this thread only
};

}  // namespace server
