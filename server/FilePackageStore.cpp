/*
 * Serves memo packages from a PackageCache under the server's store lock, loading files on demand
 * with the lock released. Each cached entry carries two counters: its own version, compared with
 * saved_version to know whether its file is current, and a served version kept in served_, handed
 * out by fetch and compared with a commit's base to choose between replacing and merging. Commits
 * and removals change memory under the lock; write_back then writes the file under a per-address
 * mutex and updates the text index.
 */
#include "server/FilePackageStore.h"

#include <algorithm>
#include <cstdint>

#include "foundation/stream/DebugLog.h"
#include "foundation/util/DisplayText.h"
#include "foundation/util/FileName.h"
#include "foundation/util/Hash.h"
#include "foundation/util/ShiftJis.h"
#include "server/PackageSearch.h"

namespace server {

FilePackageStore::FilePackageStore(const ServerSettings& settings, tarn::Lock& store_lock,
                                   tarn::FileSystem& fs)
    : settings_(settings),
      store_lock_(store_lock),
      cache_(fs, settings.cache_path),
      index_(settings.cache_path, {}, fs) {}

FilePackageStore::~FilePackageStore() = default;

// The folder setting may change while running; cache and index move together so writes and
// searches use one folder.
void FilePackageStore::follow_folder_setting() {
    if (cache_.folder() == settings_.cache_path) return;
    cache_.set_folder(settings_.cache_path);
    index_.set_folder(settings_.cache_path);
}

std::string FilePackageStore::package_path(const std::string& address) {
    std::lock_guard lock(store_lock_);
    follow_folder_setting();
    return cache_.path_for(address);
}

std::size_t FilePackageStore::cached_count() {
    std::lock_guard lock(store_lock_);
    return cache_.entries().size();
}

// The 64 mutexes are shared by hash: two addresses may land on one and then only wait for each
// other's writes.
std::mutex& FilePackageStore::file_lock(const std::string& address) {
    return file_locks_[tarn::stable_hash(address) % file_locks_.size()];
}

// A version is given the first time an entry is seen, from one counter for all entries, so no two
// entries or loads share a version within the process.
FilePackageStore::Served& FilePackageStore::served(const Entry& entry) {
    Served& state = served_[&entry];
    if (state.version == kNoPackage) state.version = ++last_version_;
    return state;
}

// Dropping the bytes makes the next fetch serialise the changed package; the new version makes any
// earlier fetch a stale base.
void FilePackageStore::changed(const Entry& entry) {
    Served& state = served_[&entry];
    state.bytes.reset();
    state.version = ++last_version_;
}

std::shared_ptr<const std::string> FilePackageStore::bytes_of(const Entry& entry) {
    Served& state = served(entry);
    if (!state.bytes)
        state.bytes = std::make_shared<const std::string>(memo::PackageCache::bytes_of(*entry.package));
    return state.bytes;
}

FilePackageStore::Entry* FilePackageStore::find_or_load(const std::string& address,
                                                        std::unique_lock<tarn::Lock>& lock) {
    if (address.empty()) return nullptr;
    follow_folder_setting();
    if (Entry* cached = cache_.find(address)) {
        cached->package->cache_time = memo::now();
        return cached;
    }
    std::string path = cache_.path_for(address);
    tarn::dlog() << path << " loadfile\n";
    std::unique_ptr<memo::MemoPackage> read;
    // The file is read without the store lock so other requests are not held up by the disk.
    lock.unlock();
    memo::PackageCache::Load result = cache_.read(path, read);
    lock.lock();
    // Another request may have loaded or committed it meanwhile: the cached one is newer
    // than anything read before it was cached.
    if (Entry* cached = cache_.find(address)) {
        cached->package->cache_time = memo::now();
        return cached;
    }
    // A missing file and a damaged one both answer null; only damage is logged.
    if (result != memo::PackageCache::Load::Loaded) {
        if (result == memo::PackageCache::Load::Damaged) tarn::dlog() << "Load Failed\n";
        return nullptr;
    }
    tarn::dlog() << path << " loadok\n";
    tarn::dlog() << read->address << tarn::sjis_literal("キャッシュに読み込みました\n");
    cache_.insert_saved(address, std::move(read));
    expire_cache();
    return cache_.find(address);
}

void FilePackageStore::expire_cache() {
    memo::Time current = memo::now();
    auto& entries = cache_.entries();
    // Walks from the end so erasing an entry does not shift the ones still to be visited.
    for (std::size_t i = entries.size(); i-- > 0;) {
        Entry& entry = *entries[i];
        // Age is counted in whole minutes: with cache_time 10, an entry last used 599 seconds ago
        // (9 minutes) stays and one used 600 seconds ago goes.
        if ((current - entry.package->cache_time) / 60 < settings_.cache_time) continue;
        // Its file must hold it first; a package whose writes fail waits for the next one.
        if (entry.unsaved()) continue;
        tarn::dlog() << entry.package->address << tarn::sjis_literal(" キャッシュから削除しました\n");
        // served_ is keyed by the entry's address, so its record must go before the entry is
        // erased, or a later entry at the same address could inherit its version.
        served_.erase(&entry);
        cache_.erase(entry);
    }
}

std::optional<PackageStore::Summary> FilePackageStore::summary(const std::string& address) {
    tarn::dlog() << address << " GetObjectPackage\n";
    std::unique_lock lock(store_lock_);
    Entry* entry = find_or_load(address, lock);
    if (entry == nullptr) return std::nullopt;
    return Summary{entry->package->time, entry->package->object_count()};
}

std::optional<PackageStore::Fetched> FilePackageStore::fetch(const std::string& address) {
    std::unique_lock lock(store_lock_);
    Entry* entry = find_or_load(address, lock);
    if (entry == nullptr) return std::nullopt;
    // Bytes and version are taken in one hold of the lock, so the version describes exactly those
    // bytes.
    return Fetched{bytes_of(*entry), served(*entry).version};
}

bool FilePackageStore::write_back(const std::string& address, std::uint64_t version) {
    std::lock_guard one_writer(file_lock(address));
    std::shared_ptr<const std::string> bytes;
    std::string path;
    std::uint64_t writing = 0;
    memo::Time time = 0;
    memo::PackageText text;  // taken with the bytes: the index follows the file
    {
        std::lock_guard lock(store_lock_);
        follow_folder_setting();
        Entry* entry = cache_.find(address);
        // Gone from the cache means written: entries leave only when saved.
        if (entry == nullptr || entry->saved_version >= version) return true;
        bytes = bytes_of(*entry);
        // The entry's current version is what gets written, which may be newer than the one asked
        // for.
        writing = entry->version;
        path = cache_.path_for(address);
        time = entry->package->time;
        text = memo::PackageText::of(*entry->package);
    }
    tarn::dlog() << path << "save\n";
    bool written = cache_.write_file(path, *bytes);
    if (written) index_.update(address, address, time, text);
    std::lock_guard lock(store_lock_);
    Entry* entry = cache_.find(address);
    if (written && entry != nullptr && entry->saved_version < writing) entry->saved_version = writing;
    return written;
}

bool FilePackageStore::commit(const memo::MemoPackage& package, std::optional<PackageVersion> base, Committer,
                              const ChangeCheck& check) {
    std::uint64_t version;
    {
        std::unique_lock lock(store_lock_);
        follow_folder_setting();
        Entry* stored = package.address.empty() ? nullptr : cache_.find(package.address);
        // Based on the cached version: the received package replaces it whole, no need to
        // read its file. Otherwise the stored one (if any) is read and merged in.
        bool current = stored != nullptr && base && served(*stored).version == *base;
        // When the base is not current, find_or_load may read the file with the lock released; a
        // package reloaded there gets a fresh version, so an old base cannot match it.
        if (!current && !package.address.empty()) stored = find_or_load(package.address, lock);
        if (stored != nullptr) {
            const memo::MemoPackage* result = &package;
            memo::MemoPackage merged;
            // Tested again because find_or_load may have found an entry another request cached
            // meanwhile, whose version may equal the base.
            if (!current && !(base && served(*stored).version == *base)) {
                merged.assign(package);
                merged.merge_server_copy(*stored->package);
                tarn::dlog() << package.address << " merged with a commit made meanwhile\n";
                result = &merged;
            }
            // The check sees the stored package and the one about to replace it; refusing leaves
            // memory and file untouched.
            if (check && !check(stored->package.get(), result)) return false;
            stored->package->assign(*result);
            ++stored->version;
        } else {
            // None stored: whatever the base, nothing to merge.
            if (check && !check(nullptr, &package)) return false;
            auto copy = std::make_unique<memo::MemoPackage>();
            copy->assign(package);
            stored = &cache_.insert(package.address, std::move(copy));
        }
        stored->package->time = memo::now();
        stored->package->cache_time = memo::now();
        changed(*stored);
        version = stored->version;
    }
    // Memory already holds the change when the write fails; the entry stays unsaved and is written
    // by a later write_back or flush.
    if (write_back(package.address, version)) return true;
    tarn::dlog() << "Failed To Save  " << package.address << "\n";
    return false;
}

bool FilePackageStore::remove(const std::string& address, Committer, const ChangeCheck& check) {
    tarn::dlog() << address << " TreatAsDeletePackage\n";
    std::uint64_t version;
    {
        std::unique_lock lock(store_lock_);
        Entry* stored = find_or_load(address, lock);
        if (stored == nullptr) return true;
        if (check && !check(stored->package.get(), nullptr)) return false;
        // The package is emptied but keeps its address and is written as an empty package; search
        // skips empty packages.
        stored->package->clear();
        stored->package->address = address;
        stored->package->time = memo::now();
        ++stored->version;
        changed(*stored);
        version = stored->version;
    }
    if (write_back(address, version)) return true;
    tarn::dlog() << "Failed To Save  " << address << "\n";
    return false;
}

std::vector<share::SearchEntry> FilePackageStore::search(const share::SearchQuery& query) {
    std::vector<share::SearchEntry> found;
    // Memo text searches use the index only; modes above kSearchText find nothing.
    if (query.mode == share::kSearchMemoText) {
        const bool authors = (query.flags & share::kSearchAuthors) != 0;
        for (const auto& hit : index_.search({tarn::display_text(query.text), authors, query.max_results}))
            found.push_back({hit.address, hit.time});
        return found;
    }
    if (query.mode > share::kSearchText) return found;
    PackageSearch search(query);
    // What the cache holds is at least as new as its files: taken under the lock, the
    // files are read without it.
    std::map<std::string, share::SearchEntry> cached;
    // Cached packages are snapshotted by file name under the lock, an emptied one marked with time
    // -1, and stand in for their files in the folder scan below, which reads the other files
    // outside the lock.
    std::string folder;
    {
        std::lock_guard lock(store_lock_);
        follow_folder_setting();
        folder = cache_.folder();
        for (const auto& entry : cache_.entries()) {
            const memo::MemoPackage& package = *entry->package;
            std::string name = tarn::package_file_name(entry->key);
            cached[name] = {package.address, package.object_count() == 0 ? memo::Time{-1} : package.time};
        }
    }
    std::vector<std::string> names;
    cache_.fs().list(folder, names);
    for (const std::string& name : names) {
        if (!tarn::is_package_file_name(name) || cached.count(name)) continue;
        std::unique_ptr<memo::MemoPackage> package;
        if (cache_.read(folder + "/" + name, package) != memo::PackageCache::Load::Loaded) continue;
        if (package->object_count() == 0) continue;
        if (search.matches(package->address, package->time))
            found.push_back({package->address, package->time});
    }
    for (const auto& [name, entry] : cached) {
        if (entry.time == -1) continue;  // emptied: no memo to find
        if (search.matches(entry.address, entry.time)) found.push_back(entry);
    }
    return found;
}

bool FilePackageStore::flush() {
    tarn::dlog() << "SaveAllCache\n";
    // Unsaved addresses and versions are collected under the lock and written after it is
    // released.
    std::vector<std::pair<std::string, std::uint64_t>> unsaved;
    {
        std::lock_guard lock(store_lock_);
        for (const auto& entry : cache_.entries())
            if (!entry->package->address.empty() && entry->unsaved())
                unsaved.emplace_back(entry->key, entry->version);
    }
    bool all = true;
    // The write comes before `&& all`, so every unsaved package is attempted even after one fails.
    for (const auto& [address, version] : unsaved) all = write_back(address, version) && all;
    return all;
}

void FilePackageStore::open_search_index() {
    {
        std::lock_guard lock(store_lock_);
        follow_folder_setting();
    }
    index_.open();
}

std::size_t FilePackageStore::remove_temporary_files() {
    std::lock_guard lock(store_lock_);
    follow_folder_setting();
    return cache_.remove_temporary_files();
}

}  // namespace server
