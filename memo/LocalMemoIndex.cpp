/*
 * Keeps a search index of the stored memo packages on a worker thread of its own. `written`,
 * `removed` and `search` add jobs to a queue under the mutex and wake the thread, which runs them
 * one at a time in order with the lock released. `drain` waits until the queue is empty and no job
 * is running. The destructor sets `stopping_` and joins the thread: pending updates are still
 * applied, but searches still queued are dropped without calling their callbacks.
 */
#include "memo/LocalMemoIndex.h"

#include <algorithm>

#include "foundation/stream/DebugLog.h"
#include "foundation/util/FileName.h"
#include "memo/MemoFile.h"
#include "memo/StoreAddress.h"

namespace memo {

LocalMemoIndex::LocalMemoIndex(std::string folder, tarn::FileSystem& fs)
    : folder_(folder),
      fs_(fs),
      index_(std::move(folder), [](const MemoPackage& package) { return store_address(package.address); }, fs),
      working_(true),
      thread_([this] { run(); }) {}

LocalMemoIndex::~LocalMemoIndex() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Notified after the lock is released; the worker also rechecks `stopping_` under the lock.
    wake_.notify_all();
    thread_.join();
}

void LocalMemoIndex::written(std::string key, std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        // Not begun yet: the newer file takes its place (a search queued after it still
        // comes after it).
        auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                    [&](const Job& job) { return !job.query && job.key == key; });
        // Replaces a pending update for the same key rather than queueing a second one, so only
        // the newest bytes get indexed.
        if (waiting != queue_.end()) {
            waiting->bytes = std::move(bytes);
            return;
        }
        queue_.push_back({std::move(key), std::move(bytes), std::nullopt, 0, {}});
    }
    wake_.notify_one();
}

void LocalMemoIndex::removed(std::string key) {
    {
        std::lock_guard lock(mutex_);
        auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                    [&](const Job& job) { return !job.query && job.key == key; });
        if (waiting != queue_.end()) {
            // A pending write becomes a removal in place.
            waiting->bytes.reset();
            return;
        }
        queue_.push_back({std::move(key), std::nullopt, std::nullopt, 0, {}});
    }
    wake_.notify_one();
}

void LocalMemoIndex::search(MemoSearchIndex::Query query, std::size_t lines, Results done) {
    {
        std::lock_guard lock(mutex_);
        // A search job has an empty key; `done` is called on the worker thread.
        queue_.push_back({{}, std::nullopt, std::move(query), lines, std::move(done)});
    }
    wake_.notify_one();
}

void LocalMemoIndex::drain() {
    std::unique_lock lock(mutex_);
    // Waits for both conditions: a popped job leaves the queue empty while it is still running.
    idle_.wait(lock, [this] { return queue_.empty() && !working_; });
}

void LocalMemoIndex::run() {
    index_.open();
    std::unique_lock lock(mutex_);
    working_ = false;
    idle_.notify_all();
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The wait returns with an empty queue only when stopping.
        if (queue_.empty()) break;  // stopping, and every update is in
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Going: updates still count, nobody waits for a search any more.
        if (stopping_ && job.query) continue;
        working_ = true;
        // Unlocked while working, so callers can queue jobs during a long update or search.
        lock.unlock();
        try {
            if (job.query) {
                std::vector<Found> found = find(*job.query, job.lines);
                if (job.done) job.done(std::move(found));
            } else {
                update(job);
            }
        } catch (const std::exception& e) {
            // Nothing may end the thread: the index is derived, a lost update is rebuilt.
            tarn::dlog() << "index: " << e.what() << "\n";
        }
        lock.lock();
        working_ = false;
        // `drain` is woken only when nothing is left to do.
        if (queue_.empty()) idle_.notify_all();
    }
    // Wakes any `drain` caller once more after the loop ends.
    idle_.notify_all();
}

void LocalMemoIndex::update(const Job& job) {
    if (!job.bytes) {
        index_.remove(job.key);
        return;
    }
    // Bytes that do not parse as a package remove the key, so no stale entry stays behind.
    if (std::unique_ptr<MemoPackage> package = package_from_bytes(*job.bytes))
        index_.update(job.key, *package);
    else
        index_.remove(job.key);
}

std::vector<LocalMemoIndex::Found> LocalMemoIndex::find(const MemoSearchIndex::Query& query, std::size_t lines) {
    std::vector<Found> found;
    for (const MemoSearchIndex::Hit& hit : index_.search(query)) {
        const std::unique_ptr<MemoPackage> package =
            read_package_file(fs_, folder_ + "/" + tarn::package_file_name(hit.key));
        if (!package) continue;
        if (std::optional<FoundPage> page = found_page(*package, query.text, query.authors, lines))
            found.push_back(std::move(*page));
    }
    return found;
}

}  // namespace memo
