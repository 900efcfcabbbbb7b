#include "server/PackageStore.h"

#include <dirent.h>
#include <sys/stat.h>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/FileName.h"
#include "foundation/util/ShiftJis.h"
#include "memo/MemoFile.h"

namespace server {

namespace {
constexpr memo::Time kDay = 24 * 60 * 60;

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
}  // namespace

PackageStore::PackageStore(const ServerSettings& settings) : settings_(settings) {}

PackageStore::~PackageStore() = default;

std::string PackageStore::package_path(const std::string& address) const {
    return settings_.cache_path + "/" + tarn::package_file_name(address);
}

memo::MemoPackage* PackageStore::find_cached(const std::string& address) const {
    for (const auto& package : cache_)
        if (package->address == address) return package.get();
    return nullptr;
}

memo::MemoPackage* PackageStore::get_object_package(const std::string& address) {
    tarn::dlog() << address << " GetObjectPackage\n";
    if (address.empty()) return nullptr;
    if (memo::MemoPackage* cached = find_cached(address)) {
        cached->cache_time = memo::now();
        return cached;
    }
    std::string path = package_path(address);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return nullptr;
    tarn::dlog() << path << " loadfile\n";
    try {
        auto package = std::make_unique<memo::MemoPackage>();
        bool read;
        {
            tarn::FileStream file(path, tarn::Read | tarn::Binary);
            read = package->read(file);
        }
        if (!read) {
            tarn::dlog() << "Load Failed\n";
            return nullptr;
        }
        if (package->address.empty()) return nullptr;
        tarn::dlog() << path << " loadok\n";
        tarn::dlog() << package->address << tarn::sjis_literal("キャッシュに読み込みました\n");
        package->cache_time = memo::now();
        cache_.push_back(std::move(package));
    } catch (const tarn::IOException&) {
        tarn::dlog() << "Failed to load " << path << "\n";
        return nullptr;
    }
    expire_cache();
    return find_cached(address);
}

void PackageStore::expire_cache() {
    memo::Time current = memo::now();
    for (std::size_t i = cache_.size(); i-- > 0;) {
        memo::MemoPackage& package = *cache_[i];
        if ((current - package.cache_time) / 60 < settings_.cache_time) continue;
        tarn::dlog() << package.address << tarn::sjis_literal(" キャッシュから削除しました\n");
        std::string path = package_path(package.address);
        if (!memo::write_package_file(package, path)) tarn::dlog() << "Failed to save " << path << "\n";
        wire_.erase(&package);
        cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::shared_ptr<const std::string> PackageStore::wire_bytes(const memo::MemoPackage& package) {
    auto& bytes = wire_[&package];
    if (!bytes) {
        tarn::MemoryStream out;
        package.write(out);
        bytes = std::make_shared<const std::string>(out.bytes());
    }
    return bytes;
}

void PackageStore::write_through(const memo::MemoPackage& package) {
    std::string path = package_path(package.address);
    tarn::dlog() << path << "save\n";
    if (!memo::write_package_file(package, path)) tarn::dlog() << "Failed To Save  " << package.address << "\n";
}

void PackageStore::commit(const memo::MemoPackage& package) {
    memo::MemoPackage* stored = get_object_package(package.address);
    if (stored != nullptr) {
        stored->assign(package);
    } else {
        cache_.push_back(std::make_unique<memo::MemoPackage>());
        stored = cache_.back().get();
        stored->assign(package);
        stored->cache_time = memo::now();
    }
    stored->time = memo::now();
    wire_.erase(stored);
    write_through(*stored);
}

void PackageStore::treat_as_delete_package(const std::string& address) {
    tarn::dlog() << address << " TreatAsDeletePackage\n";
    memo::MemoPackage* stored = get_object_package(address);
    if (stored == nullptr) return;
    stored->clear();
    wire_.erase(stored);
    stored->address = address;
    stored->time = memo::now();
    std::string path = package_path(address);
    tarn::dlog() << path << " del save\n";
    if (!memo::write_package_file(*stored, path)) tarn::dlog() << "Failed To Save  " << address << "\n";
}

std::vector<share::SearchEntry> PackageStore::search(const share::SearchQuery& query) const {
    std::vector<share::SearchEntry> found;
    if (query.mode > share::kSearchText) return found;
    DIR* folder = opendir(settings_.cache_path.c_str());
    if (folder == nullptr) return found;
    std::string wanted = lower_ascii(query.text);
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        // Skip the folder entries and a temporary file a crash may have left behind.
        if (name == "." || name == ".." || name.find(".tmp-") != std::string::npos) continue;
        memo::MemoPackage package;
        try {
            tarn::FileStream file;
            if (!file.open(settings_.cache_path + "/" + name, tarn::Read | tarn::Binary)) continue;
            if (!package.read(file)) continue;
        } catch (const tarn::IOException&) {
            continue;
        }
        if (package.object_count() == 0) continue;
        bool match;
        if (query.mode == share::kSearchText) {
            match = lower_ascii(package.address).find(wanted) != std::string::npos;
        } else {
            memo::Time distance = package.time > query.time ? package.time - query.time : query.time - package.time;
            match = distance < static_cast<memo::Time>(query.days) * kDay;
        }
        if (match) found.push_back({package.address, package.time});
    }
    closedir(folder);
    return found;
}

void PackageStore::save_all_cache() {
    tarn::dlog() << "SaveAllCache\n";
    for (const auto& package : cache_)
        if (!package->address.empty()) write_through(*package);
}

}  // namespace server
