/*
 * Writes file jobs one at a time on its own thread. `submit` either folds a job into a waiting one
 * with the same key or appends it and counts the key in `busy_`. `run` pops each job, calls
 * `write_` with the lock released, then records a `Done` and lowers the key's count. `collect`
 * hands over those results, and `drain` waits until the queue is empty and no write is in
 * progress.
 */
#include "memo/PackageWriter.h"

#include <algorithm>

namespace memo {

PackageWriter::PackageWriter(Write write) : write_(std::move(write)), thread_([this] { run(); }) {}

PackageWriter::~PackageWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PackageWriter::submit(std::string key, std::string path, std::string bytes, std::uint64_t version) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only jobs still in the queue are matched, since `run` pops a job before writing it;
        // replacing one therefore leaves the key's count in `busy_` unchanged.
        auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const Job& job) { return job.key == key; });
        if (waiting != queue_.end()) {
            // Not begun yet: the newer version takes its place in the queue.
            waiting->path = std::move(path);
            waiting->bytes = std::move(bytes);
            waiting->version = version;
            return;
        }
        ++busy_[key];
        queue_.push_back({std::move(key), std::move(path), std::move(bytes), version});
    }
    wake_.notify_one();
}

std::vector<PackageWriter::Done> PackageWriter::collect() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Done> done;
    done.swap(done_);
    return done;
}

bool PackageWriter::busy(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_.count(key) != 0;
}

void PackageWriter::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void PackageWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // An empty queue after waking can only mean stopping, so every queued job is written
        // before the thread ends.
        if (queue_.empty()) break;  // stopping, and everything was written
        Job job = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        bool ok = false;
        try {
            ok = write_(job.key, job.path, job.bytes);
        } catch (...) {
            // A write that throws counts as a failure, so the thread keeps serving later jobs.
            ok = false;
        }
        lock.lock();
        writing_ = false;
        // A key submitted again while its first job was being written has a count of 2, which this
        // step lowers to 1; the key stays busy until both finish.
        if (auto it = busy_.find(job.key); it != busy_.end() && --it->second == 0) busy_.erase(it);
        done_.push_back({std::move(job.key), job.version, ok});
        if (queue_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace memo
