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

LocalMemoStore::LocalMemoStore(std::string folder, StoreHost& host, tarn::FileSystem& fs)
    : host_(host), cache_(fs, std::move(folder)) {
    cache_.remove_temporary_files();
    for (std::string& address : read_unsent_list(cache_.fs(), cache_.folder())) unsent_.insert(std::move(address));
}

LocalMemoStore::~LocalMemoStore() = default;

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
    std::string owned_key(key);
    if (MemoPackage* loaded = load_file(owned_key)) return loaded;
    if (!create) return nullptr;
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
    return cache_.insert(std::move(owned_key), std::move(package)).package.get();
}

MemoPackage* LocalMemoStore::load_file(const std::string& key) {
    PackageCache::Entry* entry = nullptr;
    PackageCache::Load result = cache_.load(key, &entry);
    if (result == PackageCache::Load::Damaged) tarn::dlog() << "Load Failed\n";
    if (result != PackageCache::Load::Loaded) return nullptr;
    MemoPackage& package = *entry->package;
    if (auto unsent = unsent_.find(key); unsent != unsent_.end()) {
        package.mark_modified();
        unsent_.erase(unsent);
    }
    if (package.object_count() == 0) {
        tarn::dlog() << package.address << tarn::sjis_literal("消去情報を発見しました\n");
        if (now() - package.time > kDeletionLifetime) {
            tarn::dlog() << package.address << tarn::sjis_literal("タイムアウトしているので削除しました\n");
            cache_.fs().remove(package_path(key));
            cache_.erase(*entry);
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
    Time current = now();
    auto& entries = cache_.entries();
    for (std::size_t i = entries.size(); i-- > 0;) {
        PackageCache::Entry& entry = *entries[i];
        if (current - entry.package->cache_time < kCacheLifetime) continue;
        // Tools change packages in place, so every package is written as it leaves; one
        // that cannot be written stays until it can.
        if (!cache_.save(entry)) continue;
        if (sharing_ && entry.package->modified) unsent_.insert(entry.key);
        tarn::dlog() << entry.package->address << tarn::sjis_literal(" キャッシュから削除しました\n");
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
    if (PackageCache::Entry* entry = cache_.find(store_key(address)); entry && entry->package.get() == &package) {
        ++entry->version;
        cache_.save(*entry);
    } else {
        cache_.write_file(cache_.path_for(store_key(address)), PackageCache::bytes_of(package));
    }
    if (!host_.is_private(address)) host_.queue_server_delete(address);
}

bool LocalMemoStore::save_all() {
    bool all = true;
    for (const auto& entry : cache_.entries()) {
        if (entry->package->address.empty()) continue;
        if (!cache_.save(*entry)) {
            tarn::dlog() << "Failed To Save " << entry->package->address << "\n";
            all = false;
        }
    }
    std::vector<std::string> unsent(unsent_.begin(), unsent_.end());
    for (const auto& entry : cache_.entries())
        if (sharing_ && entry->package->modified && !entry->package->address.empty() &&
            !host_.is_private(entry->package->address))
            unsent.push_back(entry->key);
    return write_unsent_list(cache_.fs(), cache_.folder(), unsent) && all;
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
        if (MemoPackage* ours = package_for(theirs->address, false)) {
            if (ours->modified) {
                // Changes not yet on the server must survive: merge as a commit does, and
                // stay modified so that they are sent.
                if (ours->time < theirs->time) ours->merge_server_copy(*theirs);
            } else if (ours->time < theirs->time) {
                ours->take_received(*theirs, host_.positions_follow_server());
                ours->time = theirs->time;
                ours->time_from_server = true;
            } else if (ours->time == theirs->time) {
                ours->time_from_server = true;
            }
            continue;
        }
        if (MemoPackage* created = package_for(theirs->address, true)) {
            created->assign(*theirs);
            // What came from the server is no local change: committing it back would only
            // re-date the server's copy and make every other browser fetch it again.
            created->modified = false;
            created->time_from_server = true;
        }
    }
    host_.redraw_active_view();
}

void LocalMemoStore::apply_commit(const MemoPackage& stored, const std::vector<ObjectId>& sent) {
    MemoPackage* ours = package_for(stored.address, false);
    if (ours == nullptr) {
        // Gone locally meanwhile (an expired deletion record): mirror what the server has.
        if (MemoPackage* created = package_for(stored.address, true)) {
            created->assign(stored);
            created->modified = false;
            created->time_from_server = stored.time_from_server;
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
}

void LocalMemoStore::redraw() { host_.redraw_active_view(); }

}  // namespace memo
