#include "memo/LocalMemoStore.h"

#include <cstdio>
#include <unistd.h>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/FileName.h"
#include "foundation/util/ShiftJis.h"
#include "memo/MemoFile.h"

namespace memo {

namespace {
constexpr std::size_t kIndexReach = 10;
constexpr std::int32_t kDefaultTextSize = 2;

}  // namespace

LocalMemoStore::LocalMemoStore(std::string folder, StoreHost& host) : folder_(std::move(folder)), host_(host) {}

LocalMemoStore::~LocalMemoStore() = default;

namespace {
// The store address as a view of the page address: lookups run at every paint and need no
// copy of it.
std::string_view store_key(std::string_view address) {
    std::size_t at = address.find("index");
    if (at != std::string_view::npos && address.size() - at <= kIndexReach) return address.substr(0, at);
    return address;
}
}  // namespace

std::string LocalMemoStore::store_address(std::string_view address) { return std::string(store_key(address)); }

std::string LocalMemoStore::package_path(std::string_view store_address) const {
    return folder_ + "/" + tarn::package_file_name(store_address);
}

MemoPackage* LocalMemoStore::find_cached(const std::string& key) const {
    for (const auto& package : cache_)
        if (store_key(package->address) == key) return package.get();
    return nullptr;
}

MemoPackage* LocalMemoStore::package_for(std::string_view address, bool create) {
    std::string key = store_address(address);
    if (key.empty()) return nullptr;
    if (MemoPackage* cached = find_cached(key)) {
        cached->cache_time = now();
        return cached;
    }
    if (load_file(key)) {
        if (MemoPackage* loaded = find_cached(key)) {
            loaded->cache_time = now();
            return loaded;
        }
    }
    if (!create) return nullptr;
    tarn::dlog() << "CreateNewPkg\n";
    auto package = std::make_unique<MemoPackage>();
    package->address = key;
    if (auto view = host_.active_view()) {
        package->page_width = view->width;
        package->text_size = view->text_size;
    } else {
        package->page_width = host_.default_page_width();
        package->text_size = kDefaultTextSize;
    }
    package->time = now();
    package->cache_time = now();
    package->modified = true;
    cache_.push_back(std::move(package));
    return cache_.back().get();
}

bool LocalMemoStore::load_file(const std::string& key) {
    std::string path = package_path(key);
    if (access(path.c_str(), F_OK) != 0) return false;
    bool added = false;
    try {
        auto package = std::make_unique<MemoPackage>();
        bool read;
        {
            tarn::FileStream file(path, tarn::Read | tarn::Binary);
            read = package->read(file);
        }
        if (!read) {
            tarn::dlog() << "Load Failed\n";
        } else if (!package->address.empty()) {
            const std::string& address = package->address;
            if (package->object_count() == 0) {
                tarn::dlog() << address << tarn::sjis_literal("消去情報を発見しました\n");
                if (now() - package->time > kDeletionLifetime) {
                    tarn::dlog() << address << tarn::sjis_literal("タイムアウトしているので削除しました\n");
                    std::remove(path.c_str());
                    return false;
                }
            }
            tarn::dlog() << address << tarn::sjis_literal("キャッシュに読み込みました\n");
            package->cache_time = now();
            cache_.push_back(std::move(package));
            added = true;
        }
    } catch (const tarn::IOException&) {
        // A damaged file is removed so that the next lookup starts afresh.
        tarn::dlog() << "Failed to load " << path << "\n";
        std::remove(path.c_str());
    }
    if (added) expire_cache();
    return added;
}

void LocalMemoStore::expire_cache() {
    Time current = now();
    for (std::size_t i = cache_.size(); i-- > 0;) {
        MemoPackage& package = *cache_[i];
        if (current - package.cache_time < kCacheLifetime) continue;
        tarn::dlog() << package.address << tarn::sjis_literal(" キャッシュから削除しました\n");
        std::string path = package_path(store_address(package.address));
        if (!write_package_file(package, path)) tarn::dlog() << "Failed to save " << path << "\n";
        cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void LocalMemoStore::drop_package(MemoPackage& package) {
    std::string address = package.address;
    Time cache_time = package.cache_time;
    package.clear();
    package.time = now();
    package.address = address;
    package.cache_time = cache_time;
    std::string path = package_path(store_address(address));
    if (!write_package_file(package, path)) tarn::dlog() << "Failed to save " << path << "\n";
    if (!host_.is_private(address)) host_.queue_server_delete(address);
}

void LocalMemoStore::save_all() {
    for (const auto& package : cache_) {
        if (package->address.empty()) continue;
        if (!write_package_file(*package, package_path(store_address(package->address))))
            tarn::dlog() << "Failed To Save " << package->address << "\n";
    }
}

void LocalMemoStore::apply_received(const std::vector<const MemoPackage*>& received) {
    for (const MemoPackage* theirs : received) {
        if (MemoPackage* ours = package_for(theirs->address, false)) {
            if (ours->time < theirs->time) ours->take_received(*theirs, host_.positions_follow_server());
            continue;
        }
        if (MemoPackage* created = package_for(theirs->address, true)) {
            created->assign(*theirs);
            // What came from the server is no local change: committing it back would only
            // re-date the server's copy and make every other browser fetch it again.
            created->modified = false;
        }
    }
    host_.redraw_active_view();
}

}  // namespace memo
