#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "memo/MemoPackage.h"
#include "share/protocol/InstantMessage.h"
#include "share/worker/ShareSettings.h"
#include "share/worker/ShareStatus.h"

namespace share {

// The state the share worker shares with the user-interface thread, under one lock: the
// share status, the received-package queue, the received-message list and the copy of the
// share settings the worker reads. Only copies go in and out; the lock is never held while
// the caller does anything else.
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

private:
    mutable std::mutex mutex_;
    ShareStatus status_ = ShareStatus::Standby;
    ShareSettings settings_;
    std::vector<std::unique_ptr<memo::MemoPackage>> packages_;
    std::vector<CommitOutcome> commits_;
    std::vector<InstantMessage> messages_;
};

}  // namespace share
