#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "memo/MemoPackage.h"
#include "server/ServerSettings.h"
#include "share/protocol/SearchEntry.h"
#include "share/protocol/SearchQuery.h"

namespace server {

// One memo package per page address: files in the package folder, the ones in use in a
// cache kept `cache_time` minutes after their last use. The server stores what clients
// commit (they merge before committing) and writes every change through to its file.
//
// Every operation but `save_all_cache` expects the caller to hold the store lock; the
// settings are read at each use, so a change applies at once.
class PackageStore {
public:
    explicit PackageStore(const ServerSettings& settings);
    ~PackageStore();
    PackageStore(const PackageStore&) = delete;
    PackageStore& operator=(const PackageStore&) = delete;

    // The package of an address, from the cache or its file; null when there is none.
    memo::MemoPackage* get_object_package(const std::string& address);
    // The serialized "PACK" chunk of a cached package, made once per change of it: fetches
    // of a popular page then copy bytes instead of writing the package each time.
    std::shared_ptr<const std::string> wire_bytes(const memo::MemoPackage& package);
    // Stores a received package, dated now, and writes it to its file.
    void commit(const memo::MemoPackage& package);
    // Empties the stored package of an address (dated now); nothing when there is none.
    void treat_as_delete_package(const std::string& address);
    // Reads every package file: by time (modes 0-2) or by address text (mode 3).
    std::vector<share::SearchEntry> search(const share::SearchQuery& query) const;
    // Writes every cached package to its file (the cache stays).
    void save_all_cache();

    std::string package_path(const std::string& address) const;
    std::size_t cached_count() const { return cache_.size(); }

private:
    memo::MemoPackage* find_cached(const std::string& address) const;
    void expire_cache();
    void write_through(const memo::MemoPackage& package);

    const ServerSettings& settings_;
    std::vector<std::unique_ptr<memo::MemoPackage>> cache_;
    std::map<const memo::MemoPackage*, std::shared_ptr<const std::string>> wire_;
};

}  // namespace server
