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
#include "server/PackageStore.h"
#include "server/ServerSettings.h"

namespace server {

// One memo package per page address: files in the package folder, the ones in use in a
// cache kept `cache_time` minutes after their last use. The server stores what clients
// commit (they merge before committing) and writes every change through to its file.
// Versions count changes within this process: a package loaded again from its file gets a
// new one, so an old version never matches by chance (a commit is merged instead).
//
// Threads: every member may be called from any thread. The store lock (the server's one
// lock, also guarding the settings read here) is held for memory state only: files are
// read, written, synced and scanned outside it, and one file has one writer at a time.
//
// Nothing is lost: a change counts as stored once its file was written; a package leaves
// the cache only when its file holds its last version, so a package whose write failed
// stays cached (and is written by the next change or by `save_all_cache`).
class FilePackageStore : public PackageStore {
public:
    // `settings` and `store_lock` belong to the server core and outlive the store.
    FilePackageStore(const ServerSettings& settings, tarn::Lock& store_lock,
                     tarn::FileSystem& fs = tarn::FileSystem::real());
    ~FilePackageStore() override;
    FilePackageStore(const FilePackageStore&) = delete;
    FilePackageStore& operator=(const FilePackageStore&) = delete;

    std::optional<Summary> summary(const std::string& address) override;
    // The bytes are made once per change of the package (fetches of a popular page copy
    // bytes, never write the package again).
    std::optional<Fetched> fetch(const std::string& address) override;
    // Writes the package to its file. False when the file could not be written: the package
    // stays cached as the newest version.
    // The server core tells the change listener (one server per folder).
    using PackageStore::commit;
    using PackageStore::remove;
    bool commit(const memo::MemoPackage& package, std::optional<PackageVersion> base, Committer,
                const ChangeCheck& check) override;
    bool remove(const std::string& address, Committer, const ChangeCheck& check) override;
    // Reads every package file (cached packages answer for their files); memo text (mode
    // 4) is looked up in the search index of the package folder, which every written file
    // updates.
    std::vector<share::SearchEntry> search(const share::SearchQuery& query) override;
    // Writes every cached package whose file is not up to date (the cache stays).
    bool flush() override;
    // Removes what interrupted writes left in the package folder (at start-up).
    std::size_t remove_temporary_files();
    // Opens the memo text index, building it from the package files when it is missing or
    // outdated (at start-up; otherwise the first commit or search would wait for it).
    void open_search_index();

    // For tests and the debug log.
    std::string package_path(const std::string& address);
    std::size_t cached_count();

private:
    using Entry = memo::PackageCache::Entry;
    // What the store keeps beside a cached entry: the bytes a fetch sends (made when first
    // asked for after a change) and the entry's version.
    struct Served {
        std::shared_ptr<const std::string> bytes;
        PackageVersion version = kNoPackage;
    };

    // The entry of an address with the store lock held by the caller: from the cache, else
    // read from its file with the lock released meanwhile. Null when there is none.
    Entry* find_or_load(const std::string& address, std::unique_lock<tarn::Lock>& lock);
    // Writes the newest version of an address's package unless its file already holds it.
    // Takes the store lock itself; must be called without it. True when the file holds at
    // least `version` afterwards.
    bool write_back(const std::string& address, std::uint64_t version);
    void expire_cache();           // store lock held
    void follow_folder_setting();  // store lock held
    std::mutex& file_lock(const std::string& address);
    // Store lock held: the entry's served state, a new version after a change.
    Served& served(const Entry& entry);
    void changed(const Entry& entry);
    std::shared_ptr<const std::string> bytes_of(const Entry& entry);

    const ServerSettings& settings_;
    tarn::Lock& store_lock_;
    memo::PackageCache cache_;                  // guarded by the store lock, but for `write_file` and `read`
    std::map<const Entry*, Served> served_;     // guarded by the store lock
    PackageVersion last_version_ = kNoPackage;  // guarded by the store lock
    std::array<std::mutex, 64> file_locks_;     // one writer per file: by hash of the address
    memo::MemoSearchIndex index_;  // its own lock; updated after each file write, under its file lock
};

}  // namespace server
