#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "share/worker/ShareRequest.h"

namespace share {

// The share worker's queue of waiting requests, in order of arrival, guarded by its own
// lock (held only for the short update, never during an exchange).
//
// Threads: any thread may enqueue (the user-interface thread does); the worker takes.
class ShareRequestQueue {
public:
    // Appends a query unless a query for the same address (byte for byte) is already
    // waiting. True when it was appended.
    bool enqueue_query(AddressQuery query);
    // Appends one commit request; an empty list is not queued. A copy of the same page
    // still waiting in an earlier commit request is dropped. True when appended.
    bool enqueue_commit(std::vector<std::unique_ptr<memo::MemoPackage>> packages);
    // Appends one delete request.
    void enqueue_delete(std::string address);

    // Moves every waiting request out, leaving the queue empty.
    std::vector<ShareRequest> take_all();
    std::size_t size() const;
    // Called after each request queued, outside the lock (the worker ends its pause). Set
    // before any thread enqueues.
    void set_on_enqueue(std::function<void()> hook);

private:
    void announce() const;

    std::function<void()> on_enqueue_;
    mutable std::mutex mutex_;
    std::vector<ShareRequest> waiting_;
};

}  // namespace share
