#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "memo/Clock.h"
#include "memo/search/MemoMatch.h"
#include "memo/search/MemoSearchIndex.h"

namespace memo {

// The memo text search over the browser's memo folder: the folder's `MemoSearchIndex`
// ("index.sqlite" beside the package files, derived from them, never a source of truth),
// kept and asked on a thread of its own. Building it (at start, when it is missing, damaged
// or of another version), updating it and searching it never hold the user-interface
// thread or the package writer: they hand work over and go on.
//
// The store tells it of every package file it writes or removes (`written`, `removed`),
// after the file holds the change; the updates are applied in the order they came, a
// newer one of a key still waiting replacing the older. A search runs after every update
// handed over before it, and reads each page found from its file again for the lines to
// show, so a page whose file no longer matches (a file moved aside as damaged, say) is
// left out.
//
// Threads: every member may be called from any thread. Results run on the index thread.
class LocalMemoIndex {
public:
    // One page found: what its file holds now.
    using Found = FoundPage;
    using Results = std::function<void(std::vector<Found>)>;

    // Starts the thread, which opens (or builds) the index of `folder` first. `fs` must
    // outlive this object.
    explicit LocalMemoIndex(std::string folder, tarn::FileSystem& fs = tarn::FileSystem::real());
    // Applies the updates still waiting (the index on disk must not miss them), drops the
    // searches still waiting (their `done` never runs), then closes the index.
    ~LocalMemoIndex();
    LocalMemoIndex(const LocalMemoIndex&) = delete;
    LocalMemoIndex& operator=(const LocalMemoIndex&) = delete;

    // The file of `key` (a store key) was written with `bytes`; they are read as a package
    // on the index thread.
    void written(std::string key, std::string bytes);
    // The file of `key` was removed.
    void removed(std::string key);
    // The pages whose memos match, best first (see MemoSearchIndex), each with at most
    // `lines` of its matching places; `done` runs on the index thread.
    void search(MemoSearchIndex::Query query, std::size_t lines, Results done);
    // Blocks until everything handed over so far is done.
    void drain();

    MemoSearchIndex::Stats stats() { return index_.stats(); }
    std::string path() { return index_.path(); }

private:
    struct Job {
        std::string key;
        std::optional<std::string> bytes;  // updates: the file's bytes; nullopt: removed
        std::optional<MemoSearchIndex::Query> query;  // set for a search
        std::size_t lines = 0;
        Results done;
    };

    void run();
    void update(const Job& job);
    std::vector<Found> find(const MemoSearchIndex::Query& query, std::size_t lines);

    std::string folder_;
    tarn::FileSystem& fs_;
    MemoSearchIndex index_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool working_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace memo
