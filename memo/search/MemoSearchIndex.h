#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "memo/Clock.h"
#include "memo/MemoPackage.h"
#include "memo/search/PackageText.h"

namespace memo {

// The memo text search over one folder of package files (the server's file store, the
// browser's memo folder): a SQLite database "index.sqlite" beside the files, derived from
// them and never a source of truth. Deleting it loses nothing: it is built again from the
// files when it is missing, of another version or damaged.
//
// What is searched is `PackageText` (text box lines and author names), so a query matches
// whatever its `searchable_text` form is a substring of. Queries of three characters or
// more go through an FTS5 trigram index, shorter ones scan the decoded text kept in the
// database (the trigram index cannot answer them). Results: memo text matches first, then
// author-only matches; each group newest first, where newest is the most recently stored
// (the server dates every package it stores now, so this is the package time there).
//
// The caller writes a package file first, then calls `update` (or `remove`) with the same
// package: a crash between the two leaves the file, and the index is built again at the
// next open (a write-ahead log left behind tells that it was not closed). Files changed
// while no index was open are not seen: deleting the index makes the next open build it.
//
// Nothing here can lose a memo or stop its caller: a damaged, unreadable or unwritable
// database is logged to the debug log, then rebuilt; while it cannot be, searches read the
// package files instead (slow, but right) and updates are skipped (the rebuild takes them
// from the files).
//
// Threads: every member may be called from any thread; calls run one at a time under the
// index's own lock. `open` and `search` may take long when the index has to be built (about
// 20 s for 100,000 packages), `update` and `remove` never build: before `open`, or while the
// index is closed after an error, they only note that the next build must not reuse the
// database on disk. The browser calls the index from a worker thread, never from its
// user-interface thread.
class MemoSearchIndex {
public:
    static constexpr const char* kFileName = "index.sqlite";
    static constexpr std::uint32_t kMaxResults = 500;
    // Seconds between attempts to build an index that could not be built.
    static constexpr Time kRetryAfter = 60;

    struct Query {
        std::string text;                 // UTF-8, as typed (normalised here)
        bool authors = false;             // also match author names
        std::uint32_t max_results = 100;  // at most kMaxResults are answered
    };
    struct Hit {
        std::string key;      // the store's key of the package
        std::string address;  // Shift_JIS, as the package holds it
        Time time = 0;
        bool in_body = true;  // false: only an author name matched
        bool operator==(const Hit&) const = default;
    };
    // The key under which the store keeps a package read from one of its files (for a
    // rebuild). The server's store keys by the address itself (the default).
    using KeyOf = std::function<std::string(const MemoPackage&)>;

    // `folder` holds the package files ("*.pmo") and the index. Opens nothing yet.
    explicit MemoSearchIndex(std::string folder, KeyOf key_of = {},
                             tarn::FileSystem& fs = tarn::FileSystem::real());
    ~MemoSearchIndex();
    MemoSearchIndex(const MemoSearchIndex&) = delete;
    MemoSearchIndex& operator=(const MemoSearchIndex&) = delete;

    // Opens the index, building it from the files when needed. False when it cannot be
    // used (searches then scan the files).
    bool open();
    // Closes the index; the next call opens (or builds) the one of the new folder.
    void set_folder(std::string folder);

    // After the file of `key` was written with `package`: indexes its text, or drops the
    // key when the package has no object or no text. Quick: no build, no file read.
    void update(const std::string& key, const MemoPackage& package);
    // The same with the text already taken out (the server takes it under its store lock).
    void update(const std::string& key, std::string_view address, Time time, const PackageText& text);
    // After the file of `key` was removed.
    void remove(const std::string& key);

    std::vector<Hit> search(const Query& query);

    // For tests, the bench and the debug log.
    struct Stats {
        unsigned builds = 0;    // indexes built from the files
        unsigned failures = 0;  // database errors met (each closes the database)
        unsigned scans = 0;     // searches answered by reading the files
    };
    Stats stats();
    std::string path();
    bool is_open();

private:
    struct Database;

    bool ensure_open();                                                // lock held
    bool open_existing();                                              // lock held
    bool rebuild();                                                    // lock held
    void close_after(const std::exception& error, const char* doing);  // lock held
    void apply(const std::string& key, std::string_view address, Time time, const PackageText& text);
    std::vector<Hit> search_index(const std::string& wanted, bool authors, std::size_t limit);
    std::vector<Hit> scan_files(const std::string& wanted, bool authors, std::size_t limit);
    // Every package file of the folder that has text, read without the lock's help.
    template <typename Visit>
    void read_files(Visit&& visit);

    std::mutex mutex_;
    std::string folder_;
    KeyOf key_of_;
    tarn::FileSystem& fs_;
    std::unique_ptr<Database> db_;
    bool must_rebuild_ = false;  // an update was skipped: the database on disk is stale
    Time next_attempt_ = 0;      // no build before this time after a failed one
    Stats stats_;
};

}  // namespace memo
