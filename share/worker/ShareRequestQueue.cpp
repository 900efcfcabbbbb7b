/*
 * Collects the share worker's requests from any thread under its own mutex. Queries are
 * deduplicated by address and a newer commit copy of a page displaces a waiting one. The enqueue
 * hook runs after the lock is released, and the worker empties everything at once with `take_all`.
 */
#include "share/worker/ShareRequestQueue.h"

#include <algorithm>

namespace share {

void ShareRequestQueue::set_on_enqueue(std::function<void()> hook) { on_enqueue_ = std::move(hook); }

void ShareRequestQueue::announce() const {
    // With no hook set, requests are still queued but nothing is woken.
    if (on_enqueue_) on_enqueue_();
}

bool ShareRequestQueue::enqueue_query(AddressQuery query) {
    {
        std::lock_guard guard(mutex_);
        for (const ShareRequest& request : waiting_) {
            const auto* waiting = std::get_if<QueryRequest>(&request);
            // Only a waiting query blocks a new one; a commit or delete for the same address does
            // not, and a refused query makes no announcement.
            if (waiting != nullptr && waiting->query.address == query.address) return false;
        }
        waiting_.emplace_back(QueryRequest{std::move(query)});
    }
    announce();
    return true;
}

bool ShareRequestQueue::enqueue_commit(std::vector<std::unique_ptr<memo::MemoPackage>> packages) {
    if (packages.empty()) return false;
    std::unique_lock guard(mutex_);
    // A newer copy of a page replaces one still waiting: the page is sent once, as it is now.
    for (auto request = waiting_.begin(); request != waiting_.end();) {
        auto* commit = std::get_if<CommitRequest>(&*request);
        if (commit != nullptr) {
            // Example: a waiting commit holds [A, B] and the new list is [B, C]: B is erased,
            // leaving [A]; a waiting commit left empty is erased whole.
            std::erase_if(commit->packages, [&](const auto& waiting) {
                return std::any_of(packages.begin(), packages.end(),
                                   [&](const auto& fresh) { return fresh->address == waiting->address; });
            });
            if (commit->packages.empty()) {
                request = waiting_.erase(request);
                continue;
            }
        }
        ++request;
    }
    waiting_.emplace_back(CommitRequest{std::move(packages)});
    // The hook then runs without this lock held, as the header requires.
    guard.unlock();
    announce();
    return true;
}

void ShareRequestQueue::enqueue_delete(std::string address) {
    {
        std::lock_guard guard(mutex_);
        // Deletes are never merged: each call appends one request.
        waiting_.emplace_back(DeleteRequest{std::move(address)});
    }
    announce();
}

std::vector<ShareRequest> ShareRequestQueue::take_all() {
    std::lock_guard guard(mutex_);
    std::vector<ShareRequest> taken;
    taken.swap(waiting_);
    return taken;
}

std::size_t ShareRequestQueue::size() const {
    std::lock_guard guard(mutex_);
    return waiting_.size();
}

}  // namespace share
