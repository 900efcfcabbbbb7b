#include "memo/LocalMemoStore.h"

#include <algorithm>

#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"
#include "memo/StoreAddress.h"
#include "memo/UnsentList.h"

namespace memo {

namespace {
constexpr std::int32_t kDefaultTextSize = 2;
}  // namespace

namespace {

// The writer's key of the unsent list (no store key is empty).
const std::string kUnsentKey;

}  // namespace

LocalMemoStore::LocalMemoStore(std::string folder, StoreHost& host, tarn::FileSystem& fs, Options options)
    : host_(host),
      cache_(fs, std::move(folder)),
      index_(options.search_index ? std::make_unique<LocalMemoIndex>(cache_.folder(), fs) : nullptr),
      writer_([this](const std::string& key, const std::string& path, const std::string& bytes) {
          // Runs on the writer thread: only the file system (and the index's queue) is touched.
          if (bytes.empty()) return !cache_.fs().exists(path) || cache_.fs().remove(path);
          if (!cache_.write_file(path, bytes)) return false;
          if (index_ && key != kUnsentKey) index_->written(key, bytes);
          return true;
      }) {
    cache_.remove_temporary_files();
    for (std::string& address : read_unsent_list(cache_.fs(), cache_.folder())) unsent_.insert(std::move(address));
    unsent_written_.assign(unsent_.begin(), unsent_.end());
}

// The writer finishes what was handed to it before it goes.
LocalMemoStore::~LocalMemoStore() { *alive_ = false; }

std::string LocalMemoStore::store_address(std::string_view address) { return memo::store_address(address); }

std::string LocalMemoStore::package_path(std::string_view store_address) const {
    return cache_.path_for(store_address);
}

std::vector<MemoPackage*> LocalMemoStore::cached() const {
    std::vector<MemoPackage*> packages;
    packages.reserve(cache_.entries().size());
    for (const auto& entry : cache_.entries()) packages.push_back(entry->package.get());
    return packages;
}

MemoPackage* LocalMemoStore::package_for(std::string_view address, bool create) {
    std::string_view key = store_key(address);
    if (key.empty()) return nullptr;
    if (PackageCache::Entry* cached = cache_.find(key)) {
        cached->package->cache_time = now();
        return cached->package.get();
    }
    auto miss = misses_.find(key);
    const bool known_missing = miss != misses_.end() && now() - miss->second < kMissLifetime;
    if (known_missing && !create) return nullptr;
    std::string owned_key(key);
    if (!known_missing) {
        if (MemoPackage* loaded = load_file(owned_key)) return loaded;
    }
    if (!create) return nullptr;
    misses_.erase(owned_key);
    tarn::dlog() << "CreateNewPkg\n";
    auto package = std::make_unique<MemoPackage>();
    package->address = owned_key;
    if (auto view = host_.active_view()) {
        package->page_width = view->width;
        package->text_size = view->text_size;
    } else {
        package->page_width = host_.default_page_width();
        package->text_size = kDefaultTextSize;
    }
    package->time = now();
    package->cache_time = now();
    package->mark_modified();
    // A new package object: whatever was derived from an earlier one under this key is old.
    notice_.bump(owned_key, false);
    // Written only once something is drawn into it (`changed`): an empty new package on disk
    // would read as a deletion record.
    PackageCache::Entry& entry = cache_.insert(std::move(owned_key), std::move(package));
    entry.saved_version = entry.version;
    return entry.package.get();
}

MemoPackage* LocalMemoStore::load_file(const std::string& key) {
    PackageCache::Entry* entry = nullptr;
    PackageCache::Load result = cache_.load(key, &entry);
    if (result == PackageCache::Load::Damaged) tarn::dlog() << "Load Failed\n";
    if (result != PackageCache::Load::Loaded) {
        // Moved aside when damaged: either way there is no file to read next time.
        if (result == PackageCache::Load::Missing || !cache_.fs().exists(package_path(key))) {
            if (misses_.size() >= kMaxMisses) misses_.clear();
            misses_[key] = now();
        }
        return nullptr;
    }
    notice_.bump(key, false);
    MemoPackage& package = *entry->package;
    if (auto unsent = unsent_.find(key); unsent != unsent_.end()) {
        package.mark_modified();
        unsent_.erase(unsent);
    }
    if (package.object_count() == 0) {
        tarn::dlog() << package.address << tarn::sjis_literal("消去情報を発見しました\n");
        if (now() - package.time > kDeletionLifetime && !writer_.busy(key)) {
            tarn::dlog() << package.address << tarn::sjis_literal("タイムアウトしているので削除しました\n");
            cache_.fs().remove(package_path(key));
            if (index_) index_->removed(key);
            cache_.erase(*entry);
            misses_[key] = now();
            return nullptr;
        }
    }
    tarn::dlog() << package.address << tarn::sjis_literal("キャッシュに読み込みました\n");
    // The entry may leave the cache below, so it is looked up again.
    expire_cache();
    PackageCache::Entry* kept = cache_.find(key);
    return kept ? kept->package.get() : nullptr;
}

void LocalMemoStore::expire_cache() {
    take_written();
    Time current = now();
    auto& entries = cache_.entries();
    for (std::size_t i = entries.size(); i-- > 0;) {
        PackageCache::Entry& entry = *entries[i];
        if (current - entry.package->cache_time < kCacheLifetime) continue;
        // A package leaves written: a write still on its way keeps it here until it is done
        // (a second writer of one file could put an older version last), one that fails
        // until it can be written.
        if (writer_.busy(entry.key) || !save(entry)) continue;
        if (sharing_ && entry.package->modified && !host_.is_private(entry.package->address))
            unsent_.insert(entry.key);
        tarn::dlog() << entry.package->address << tarn::sjis_literal(" キャッシュから削除しました\n");
        notice_.bump(entry.key, false);
        cache_.erase(entry);
    }
}

void LocalMemoStore::drop_package(MemoPackage& package) {
    std::string address = package.address;
    Time cache_time = package.cache_time;
    package.clear();
    package.time = now();
    package.address = address;
    package.cache_time = cache_time;
    // The deletion record is written like any change.
    changed(address);
    if (!host_.is_private(address)) host_.queue_server_delete(address);
}

void LocalMemoStore::remove_object(MemoPackage& package, const MemoObject* object) {
    package.remove_object(object);
    package.time = now();
    package.mark_modified();
    if (package.object_count() == 0)
        drop_package(package);
    else
        changed(package.address);
}

bool LocalMemoStore::save_all() {
    // What the writer holds goes first: nothing here may be overtaken by an older version.
    writer_.drain();
    take_written();
    bool all = true;
    for (const auto& entry : cache_.entries()) {
        if (entry->package->address.empty()) continue;
        if (!save(*entry)) {
            tarn::dlog() << "Failed To Save " << entry->package->address << "\n";
            all = false;
        }
    }
    unsent_written_ = unsent_keys();
    return write_unsent_list(cache_.fs(), cache_.folder(), unsent_written_) && all;
}

bool LocalMemoStore::save(PackageCache::Entry& entry) {
    // A file that holds this version already reached the index when it was written.
    if (!index_ || !entry.unsaved()) return cache_.save(entry);
    std::string bytes = PackageCache::bytes_of(*entry.package);
    if (!cache_.write_file(cache_.path_for(entry.key), bytes)) return false;
    entry.saved_version = entry.version;
    index_->written(entry.key, std::move(bytes));
    return true;
}

std::vector<std::string> LocalMemoStore::unsent_keys() const {
    std::vector<std::string> unsent(unsent_.begin(), unsent_.end());
    for (const auto& entry : cache_.entries())
        if (sharing_ && entry->package->modified && !entry->package->address.empty() &&
            !host_.is_private(entry->package->address) && !unsent_.count(entry->key))
            unsent.push_back(entry->key);
    return unsent;
}

void LocalMemoStore::changed(std::string_view address) {
    const std::string_view key = store_key(address);
    if (key.empty()) return;
    notice_.bump(key, true);
    mark_unsaved(key);
    schedule_notice();
}

void LocalMemoStore::rewrite(std::string_view address) {
    const std::string_view key = store_key(address);
    if (!key.empty()) mark_unsaved(key);
}

void LocalMemoStore::mark_unsaved(std::string_view key) {
    if (auto miss = misses_.find(key); miss != misses_.end()) misses_.erase(miss);
    if (PackageCache::Entry* entry = cache_.find(key)) ++entry->version;
    schedule_write(kWriteDelayMs);
}

void LocalMemoStore::schedule_notice() {
    if (notice_scheduled_) return;
    notice_scheduled_ = true;
    host_.run_later(0, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        notice_scheduled_ = false;
        notice_.deliver();
    });
}

void LocalMemoStore::schedule_write(unsigned delay_ms) {
    if (write_scheduled_) return;
    write_scheduled_ = true;
    host_.run_later(delay_ms, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        write_scheduled_ = false;
        // Behind (a write on its way, or one that failed): look again a moment later.
        if (write_changes()) schedule_write(kWriteDelayMs);
    });
}

void LocalMemoStore::take_written() {
    for (const PackageWriter::Done& done : writer_.collect()) {
        if (!done.ok || done.key == kUnsentKey) continue;
        if (PackageCache::Entry* entry = cache_.find(done.key))
            entry->saved_version = std::max(entry->saved_version, done.version);
    }
}

bool LocalMemoStore::write_changes() {
    take_written();
    bool behind = false;
    for (const auto& entry : cache_.entries()) {
        if (!entry->unsaved() || entry->package->address.empty()) continue;
        behind = true;
        // One version at a time: the next goes once the writer is done with this key.
        if (writer_.busy(entry->key)) continue;
        writer_.submit(entry->key, cache_.path_for(entry->key), PackageCache::bytes_of(*entry->package),
                       entry->version);
    }
    std::vector<std::string> unsent = unsent_keys();
    if (unsent != unsent_written_) {
        if (writer_.busy(kUnsentKey)) {
            behind = true;
        } else {
            writer_.submit(kUnsentKey, cache_.folder() + "/" + kUnsentFileName,
                           unsent.empty() ? std::string() : encode_unsent_list(unsent), ++unsent_version_);
            unsent_written_ = std::move(unsent);
        }
    }
    return behind;
}

void LocalMemoStore::flush_now() {
    write_changes();
    writer_.drain();
    take_written();
}

std::size_t LocalMemoStore::load_unsent() {
    const std::vector<std::string> keys(unsent_.begin(), unsent_.end());
    std::size_t loaded = 0;
    for (const std::string& key : keys) {
        if (cache_.find(key) == nullptr) load_file(key);  // marks it modified
        // Loaded, its flag carries it on; a file gone or damaged has nothing left to send.
        unsent_.erase(key);
        if (PackageCache::Entry* entry = cache_.find(key); entry && entry->package->modified) ++loaded;
    }
    return loaded;
}

void LocalMemoStore::apply_received(const std::vector<const MemoPackage*>& received) {
    for (const MemoPackage* theirs : received) {
        if (host_.is_private(store_address(theirs->address))) continue;
        if (MemoPackage* ours = package_for(theirs->address, false)) {
            if (ours->modified) {
                // Changes not yet on the server must survive: merge as a commit does, and
                // stay modified so that they are sent.
                if (ours->time < theirs->time) ours->merge_server_copy(*theirs);
            } else if (ours->time < theirs->time || (ours->time == theirs->time && ours->time_from_server)) {
                // Times are whole seconds: the server's copy of the second of ours may hold a
                // change made later within that second.
                ours->take_received(*theirs, host_.positions_follow_server());
                ours->time = theirs->time;
                ours->time_from_server = true;
            } else if (ours->time == theirs->time) {
                ours->time_from_server = true;
            }
            changed(theirs->address);
            continue;
        }
        if (MemoPackage* created = package_for(theirs->address, true)) {
            created->assign(*theirs);
            // What came from the server is no local change: committing it back would only
            // re-date the server's copy and make every other browser fetch it again.
            created->modified = false;
            created->time_from_server = true;
            changed(theirs->address);
        }
    }
}

void LocalMemoStore::apply_commit(const MemoPackage& stored, const std::vector<ObjectId>& sent) {
    if (host_.is_private(store_address(stored.address))) return;
    MemoPackage* ours = package_for(stored.address, false);
    if (ours == nullptr) {
        // Gone locally meanwhile (an expired deletion record): mirror what the server has.
        if (MemoPackage* created = package_for(stored.address, true)) {
            created->assign(stored);
            created->modified = false;
            created->time_from_server = stored.time_from_server;
            changed(stored.address);
        }
        return;
    }
    if (ours->revision == stored.revision) {
        // Nothing changed since the commit was queued: the server's copy is ours, with what
        // others had stored merged in, and its time is the server's.
        ours->take_received(stored, true);
        ours->time = stored.time;
        ours->time_from_server = stored.time_from_server;
        ours->modified = false;
        changed(stored.address);
        return;
    }
    // Changed since: every local change stays (and is sent by the next commit); only what
    // others stored, which the commit did not send, is added.
    for (std::size_t i = 0; i < stored.object_count(); ++i) {
        const MemoObject* theirs = stored.object_at(i);
        if (ours->find_by_id(theirs->id()) != nullptr) continue;
        if (std::find(sent.begin(), sent.end(), theirs->id()) != sent.end()) continue;  // deleted here since
        ours->add_object(theirs->Clone());
    }
    changed(stored.address);
}

}  // namespace memo
