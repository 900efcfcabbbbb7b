#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "foundation/net/Lock.h"
#include "memo/MemoPackage.h"
#include "memo/PackageCache.h"
#include "memo/search/MemoSearchIndex.h"
#include "server/ServerSettings.h"
#include "share/protocol/SearchEntry.h"
#include "share/protocol/SearchQuery.h"

namespace server {

// One memo package per page address: files in the package folder, the ones in use in a
// cache kept `cache_time` minutes after their last use. The server stores what clients
// commit (they merge before committing) and writes every change through to its file.
//
// Threads: every member may be called from any thread. The store lock (the server's one
// lock, also guarding the settings read here) is held for memory state only: files are
// read, written, synced and scanned outside it, and one file has one writer at a time.
//
// Nothing is lost: a change counts as stored once its file was written; a package leaves
// the cache only when its file holds its last version, so a package whose write failed
// stays cached (and is written by the next change or by `save_all_cache`).
class PackageStore {
public:
    // `settings` and `store_lock` belong to the server core and outlive the store.
    PackageStore(const ServerSettings& settings, tarn::Lock& store_lock,
                 tarn::FileSystem& fs = tarn::FileSystem::real());
    ~PackageStore();
    PackageStore(const PackageStore&) = delete;
    PackageStore& operator=(const PackageStore&) = delete;

    // What a query needs of a stored package.
    struct Summary {
        memo::Time time = 0;
        std::size_t object_count = 0;
    };
    // The stored package of an address; nullopt when there is none.
    std::optional<Summary> summary(const std::string& address);
    // The "PACK" chunk of the stored package, made once per change of it (fetches of a
    // popular page copy bytes, never write the package again); null when there is none.
    std::shared_ptr<const std::string> wire_bytes(const std::string& address);
    // Stores a received package, dated now, and writes it to its file. False when the file
    // could not be written: the package stays cached as the newest version.
    bool commit(const memo::MemoPackage& package);
    // Empties the stored package of an address (dated now) and writes it; true when there
    // is none.
    bool treat_as_delete_package(const std::string& address);
    // Reads every package file: by time (modes 0-2) or by address text (mode 3). Cached
    // packages answer for their files. Memo text (mode 4) is looked up in the search index
    // of the package folder, which every written file updates.
    std::vector<share::SearchEntry> search(const share::SearchQuery& query);
    // Writes every cached package whose file is not up to date (the cache stays). False
    // when some could not be written.
    bool save_all_cache();
    // Removes what interrupted writes left in the package folder (at start-up).
    std::size_t remove_temporary_files();
    // Opens the memo text index, building it from the package files when it is missing or
    // outdated (at start-up; otherwise the first commit or search would wait for it).
    void open_search_index();

    // For tests and the debug log.
    std::string package_path(const std::string& address);
    std::size_t cached_count();
    // A copy of the stored package; null when there is none.
    std::unique_ptr<memo::MemoPackage> copy_of(const std::string& address);

private:
    using Entry = memo::PackageCache::Entry;

    // The entry of an address with the store lock held by the caller: from the cache, else
    // read from its file with the lock released meanwhile. Null when there is none.
    Entry* find_or_load(const std::string& address, std::unique_lock<tarn::Lock>& lock);
    // Writes the newest version of an address's package unless its file already holds it.
    // Takes the store lock itself; must be called without it. True when the file holds at
    // least `version` afterwards.
    bool write_back(const std::string& address, std::uint64_t version);
    void expire_cache();  // store lock held
    void follow_folder_setting();  // store lock held
    std::mutex& file_lock(const std::string& address);

    const ServerSettings& settings_;
    tarn::Lock& store_lock_;
    memo::PackageCache cache_;  // guarded by the store lock, but for `write_file` and `read`
    std::map<const Entry*, std::shared_ptr<const std::string>> wire_;  // guarded by the store lock
    std::array<std::mutex, 64> file_locks_;  // one writer per file: by hash of the address
    memo::MemoSearchIndex index_;  // its own lock; updated after each file write, under its file lock
};

}  // namespace server
