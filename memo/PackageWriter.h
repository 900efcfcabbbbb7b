#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace memo {

// Writes files off the user-interface thread, one after another on a thread of its own.
// Each file has a key (a package's store key); a newer version submitted for a key replaces
// an older one still waiting, and two versions of one key are never written at once, so the
// newest version is what the file holds in the end. The actual write (`write`, through a
// temporary file and a rename) decides success.
//
// The owner learns what was written by `collect`: nothing is posted back, so no callback can
// outlive the owner. A failed write is reported once and forgotten; the owner submits again.
//
// Threads: every member but the writing belongs to the owner's thread. `write` runs on the
// writer thread and must be safe there (it touches only the file system).
class PackageWriter {
public:
    using Write = std::function<bool(const std::string& key, const std::string& path, const std::string& bytes)>;

    struct Done {
        std::string key;
        std::uint64_t version = 0;
        bool ok = false;
    };

    explicit PackageWriter(Write write);
    // Writes what is still waiting, then ends the thread.
    ~PackageWriter();
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // Queues `bytes` as version `version` of the file of `key` at `path`.
    void submit(std::string key, std::string path, std::string bytes, std::uint64_t version);
    // The writes finished since the last call, in the order they finished.
    std::vector<Done> collect();
    // True while a version of `key` waits or is being written.
    bool busy(const std::string& key) const;
    // Blocks until everything submitted so far has been written (or failed).
    void drain();

private:
    struct Job {
        std::string key;
        std::string path;
        std::string bytes;
        std::uint64_t version = 0;
    };

    void run();

    Write write_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    // Keys waiting in the queue or being written, with how many times.
    std::unordered_map<std::string, int> busy_;
    std::vector<Done> done_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace memo
