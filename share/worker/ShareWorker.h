#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/net/WorkerThread.h"
#include "share/worker/ShareMailbox.h"
#include "share/worker/ShareRequestQueue.h"
#include "share/worker/UiPoster.h"

namespace share {

class ShareClient;

// The browser's background share thread: as soon as a request is queued (else every half
// second) it takes the waiting requests,
// polls for instant messages when `check_time` seconds have passed, and runs each request
// with a fresh `ShareClient` (query then fetch, commits, deletes). What arrives goes to the
// mailbox as copies and is announced through the `UiPoster`; the worker never touches the
// memo store. A commit that fails is sent again after `kFirstRetry`, then after twice as
// long each time, at most `kLongestRetry` (unless a newer copy of the page comes first); a
// stored commit comes back to the mailbox with the server's copy. Other requests whose
// exchange fails are dropped. Commits and deletes name the notice connection's subscriber id
// (the mailbox's) with CLID, so this browser is not told of its own changes.
//
// Stopping: the commits and deletes still waiting are sent first (the main window queues
// its last commit just before the exit), while a running poll or query, whose result
// nobody would see, is cut at once. An exchange still running after `kStopGrace` is cut.
//
// Ownership: the application owns the worker; the poster must outlive it.
// Threads: `start`, `stop` and the destructor belong to the owning (user-interface)
// thread; `requests()` and `mailbox()` may be used from any thread.
class ShareWorker : public tarn::WorkerThread {
public:
    static constexpr double kStopLimit = 5.0;
    static constexpr double kStopGrace = 4.0;  // for the last commits and deletes
    static constexpr std::chrono::milliseconds kRoundPause{500};
    static constexpr std::chrono::milliseconds kPostRetry{100};
    static constexpr std::chrono::seconds kFirstRetry{2};
    static constexpr std::chrono::seconds kLongestRetry{300};

    ShareWorker(UiPoster& poster, ShareSettings settings);
    // Stops the thread; waits past `kStopLimit` if it must, rather than free what it uses.
    ~ShareWorker() override;

    // Stops within `kStopLimit` seconds even while an exchange waits for its reply (that
    // exchange's socket is shut down). Waiting queries are dropped; waiting commits and
    // deletes are sent while the grace lasts. True when the thread has ended.
    bool stop();

    ShareRequestQueue& requests() { return requests_; }
    ShareMailbox& mailbox() { return mailbox_; }

    // Shorthands of the queue and the mailbox.
    bool enqueue_query(AddressQuery query) { return requests_.enqueue_query(std::move(query)); }
    bool enqueue_commit(std::vector<std::unique_ptr<memo::MemoPackage>> packages) {
        return requests_.enqueue_commit(std::move(packages));
    }
    void enqueue_delete(std::string address) { requests_.enqueue_delete(std::move(address)); }
    ShareStatus status() const { return mailbox_.status(); }
    // Rounds finished since the start (any thread): an observer waits for the round after
    // the one that took its requests.
    std::uint64_t rounds() const { return rounds_.load(); }
    // Failed commits waiting to be sent again (any thread).
    std::size_t waiting_retries() const { return retry_count_.load(); }
    // A message waits on the server (the notice connection heard MWAT): the next round polls
    // for messages whatever `check_time` says (any thread).
    void poll_messages_soon() {
        poll_soon_ = true;
        work_soon();
    }

protected:
    int run() override;
    void wake() override;

private:
    using Clock = std::chrono::steady_clock;

    void run_round(const ShareSettings& settings, Clock::time_point& last_poll);
    void poll_messages(ShareClient& client, const ShareSettings& settings);
    void run_query(ShareClient& client, const QueryRequest& request);
    void run_commit(ShareClient& client, CommitRequest& request);
    // Commits one copy: a stored one goes to the mailbox, a failed one waits for a retry
    // after `backoff` doubled (the first failure waits `kFirstRetry`).
    void commit_one(ShareClient& client, std::unique_ptr<memo::MemoPackage> package, std::chrono::seconds backoff);
    void run_retries();
    void count_retries();
    // Sets the mailbox's status and tells the user-interface thread when it changed.
    void set_status(ShareStatus status);
    void run_delete(ShareClient& client, const DeleteRequest& request);

    void deliver_package(std::unique_ptr<memo::MemoPackage> package);
    // Calls `post` until it succeeds, every `kPostRetry`; gives up when a stop is requested.
    template <typename Post>
    void post_until_taken(Post post);
    // Sleeps up to `pause`; returns at once when a stop is requested.
    void pause(std::chrono::milliseconds pause);
    // Ends the pause between two rounds early: a request or a message waits. Any thread.
    void work_soon();

    // Registers the client of the running job so that a stop can cancel it. An expendable
    // exchange (poll, query) is cut as soon as a stop is requested; the others only when
    // the grace has run out.
    void attach(ShareClient* client, bool expendable);
    // Cuts the running exchange and makes every later one fail at once.
    void cancel_exchanges();

    UiPoster& poster_;
    ShareRequestQueue requests_;
    ShareMailbox mailbox_;

    std::mutex wake_mutex_;  // guards `client_`; the pause waits on it
    std::condition_variable woken_;
    bool work_waiting_ = false;  // guarded by `wake_mutex_`
    ShareClient* client_ = nullptr;
    bool client_expendable_ = false;
    bool cancelling_ = false;
    std::atomic<std::uint64_t> rounds_{0};
    std::atomic<bool> poll_soon_{false};

    struct Retry {
        std::unique_ptr<memo::MemoPackage> package;
        Clock::time_point due;
        std::chrono::seconds backoff;
    };
    std::vector<Retry> retries_;  // worker thread only
    std::atomic<std::size_t> retry_count_{0};
};

}  // namespace share
