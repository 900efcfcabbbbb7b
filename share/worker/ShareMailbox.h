#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "memo/MemoPackage.h"
#include "share/protocol/InstantMessage.h"
#include "share/protocol/PackageChange.h"
#include "share/worker/LiveState.h"
#include "share/worker/ShareSettings.h"
#include "share/worker/ShareStatus.h"

namespace share {

// The state the share worker and the notice connection share with the user-interface
// thread, under one lock: the share status, the received-package queue, the received-message
// list, the copy of the share settings both threads read, and what the notice connection
// heard (its state, its subscriber id, the notices not yet taken). Only copies go in and out; the lock is
// never held while the caller does anything else.
//
// Threads: every member may be called from any thread.
// What a commit the server stored brings back to the user-interface thread.
struct CommitOutcome {
    // The package as the server stored it, its `revision` the local revision the commit
    // sent; `time_from_server` tells whether its time is the server's (the last fetch of
    // the commit worked) or still the local one.
    std::unique_ptr<memo::MemoPackage> stored;
    // The ids of the objects the commit sent, before the server's copy was merged in: what
    // the local package held when the commit was queued.
    std::vector<memo::ObjectId> sent;
};

// What the notice connection heard since the user-interface thread last looked.
struct Notices {
    // Pages whose server package changed, each once, with its newest time.
    std::vector<PackageChange> changed;
    // Ask again about every open page: the connection was made again, the server restarted,
    // or the server dropped notices.
    bool ask_all = false;
    // A message waits on the server: poll for it now.
    bool message_waiting = false;
    bool empty() const { return changed.empty() && !ask_all && !message_waiting; }
};

class ShareMailbox {
public:
    static constexpr std::size_t kMessageLimit = 10;

    ShareStatus status() const;
    // True when the status changed.
    bool set_status(ShareStatus status);

    ShareSettings settings() const;
    void set_settings(ShareSettings settings);

    // Appends a package (the worker's own copy) to the received-package queue.
    void add_package(std::unique_ptr<memo::MemoPackage> package);
    // Empties the received-package queue and returns its packages in arrival order.
    std::vector<std::unique_ptr<memo::MemoPackage>> take_packages();

    // Appends the outcome of a stored commit.
    void add_commit(CommitOutcome outcome);
    // Empties the commit outcomes and returns them in arrival order.
    std::vector<CommitOutcome> take_commits();

    // Puts the messages of one poll (newest first, as the server sends them) before the
    // existing entries and keeps at most the `kMessageLimit` first (newest) ones.
    void add_messages(const std::vector<InstantMessage>& messages);
    // A copy of the received-message list, newest first.
    std::vector<InstantMessage> messages() const;

    // The notice connection's side.
    LiveState live_state() const;
    // True when the state changed.
    bool set_live_state(LiveState state);
    // The subscriber id while subscribed: commits and deletes name it with CLID.
    std::optional<std::uint32_t> subscriber_id() const;
    void set_subscriber_id(std::optional<std::uint32_t> id);
    // Adds to the notices waiting; a page already listed keeps the newer time.
    void add_change(PackageChange change);
    void add_ask_all();
    void add_message_waiting();
    // Empties the notices waiting and returns them.
    Notices take_notices();

private:
    mutable std::mutex mutex_;
    ShareStatus status_ = ShareStatus::Standby;
    ShareSettings settings_;
    std::vector<std::unique_ptr<memo::MemoPackage>> packages_;
    std::vector<CommitOutcome> commits_;
    std::vector<InstantMessage> messages_;
    LiveState live_state_ = LiveState::Off;
    std::optional<std::uint32_t> subscriber_id_;
    Notices notices_;
};

}  // namespace share
