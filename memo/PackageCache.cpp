/*
 * Keeps memo packages loaded from a folder of store files, one Entry per key, and writes them
 * back. load reads the file for a key and sorts the result into missing, damaged or loaded; only a
 * loaded package becomes an entry, marked as saved. save writes the package's chunk bytes
 * atomically and records the saved version. A file whose content is damaged is moved into a side
 * folder, while a file that merely cannot be read is left where it is.
 */
#include "memo/PackageCache.h"

#include <algorithm>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "foundation/util/FileName.h"

namespace memo {

PackageCache::PackageCache(tarn::FileSystem& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}

PackageCache::~PackageCache() = default;

std::string PackageCache::path_for(std::string_view key) const {
    return folder_ + "/" + tarn::package_file_name(key);
}

// A linear search that returns the first entry with an equal key.
PackageCache::Entry* PackageCache::find(std::string_view key) {
    for (const auto& entry : entries_)
        if (entry->key == key) return entry.get();
    return nullptr;
}

PackageCache::Entry& PackageCache::insert(std::string key, std::unique_ptr<MemoPackage> package) {
    auto entry = std::make_unique<Entry>();
    entry->key = std::move(key);
    entry->package = std::move(package);
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

PackageCache::Load PackageCache::read(const std::string& path, std::unique_ptr<MemoPackage>& package) {
    package.reset();
    std::string bytes, error;
    if (!fs_.read_file(path, bytes, error)) {
        // A failed read of a file that does not exist means Missing; any other failed read is
        // reported as Damaged, but the file is not moved.
        if (!fs_.exists(path)) return Load::Missing;
        // Unreadable now (permissions, an I/O error) is no proof of damage: leave it be.
        tarn::dlog() << "Failed to load " << path << ": " << error << "\n";
        return Load::Damaged;
    }
    auto read = std::make_unique<MemoPackage>();
    std::string why;
    try {
        tarn::MemoryStream in(bytes);
        // Three outcomes count as damage: no PACK chunk, an empty address, or an IOException from
        // a chunk cut short. Each one moves the file aside.
        if (!read->read(in))
            why = "no package chunk";
        else if (read->address.empty())
            why = "no address";
    } catch (const tarn::IOException& e) {
        why = e.what();
    }
    if (!why.empty()) {
        move_aside(path, why);
        return Load::Damaged;
    }
    package = std::move(read);
    return Load::Loaded;
}

PackageCache::Entry& PackageCache::insert_saved(std::string key, std::unique_ptr<MemoPackage> package) {
    package->cache_time = now();
    Entry& entry = insert(std::move(key), std::move(package));
    // Equal versions mark the entry as matching the file on disk.
    entry.saved_version = entry.version;
    return entry;
}

PackageCache::Load PackageCache::load(const std::string& key, Entry** loaded) {
    *loaded = nullptr;
    std::unique_ptr<MemoPackage> package;
    Load result = read(path_for(key), package);
    // Only a Loaded result inserts an entry; in every other case *loaded stays null.
    if (result == Load::Loaded) *loaded = &insert_saved(key, std::move(package));
    return result;
}

void PackageCache::erase(const Entry& entry) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == &entry; });
    if (it != entries_.end()) entries_.erase(it);
}

std::string PackageCache::bytes_of(const MemoPackage& package) {
    tarn::MemoryStream out;
    package.write(out);
    return std::string(out.bytes());
}

bool PackageCache::write_file(const std::string& path, std::string_view bytes) {
    if (!tarn::write_file_atomically(fs_, path, bytes)) {
        // exchange logs only the first failure in a run of failures, and the call below logs the
        // recovery once.
        if (!failing_.exchange(true)) tarn::dlog() << "Failed to save " << path << "\n";
        return false;
    }
    if (failing_.exchange(false)) tarn::dlog() << "Saving works again: " << path << "\n";
    return true;
}

bool PackageCache::save(Entry& entry) {
    if (!write_file(path_for(entry.key), bytes_of(*entry.package))) return false;
    // Updated only after a successful write, so a failed save leaves the entry different from its
    // file.
    entry.saved_version = entry.version;
    return true;
}

std::size_t PackageCache::remove_temporary_files() { return tarn::remove_temporary_files(fs_, folder_); }

void PackageCache::move_aside(const std::string& from, const std::string& why) {
    // "data/memos/a.pmo" splits into the folder "data/memos" and the name "a.pmo"; a bare "a.pmo"
    // gets the folder ".".
    std::size_t slash = from.rfind('/');
    std::string folder = slash == std::string::npos ? "." : from.substr(0, slash);
    std::string name = from.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string aside = folder + "/" + kDamagedFolder;
    std::string to = aside + "/" + name;
    // Never over an earlier damaged copy: each may hold memos worth saving by hand.
    for (int n = 1; fs_.exists(to) && n < 1000; ++n) to = aside + "/" + name + "." + std::to_string(n);
    if (fs_.make_folders(aside) && !fs_.exists(to) && fs_.rename(from, to)) {
        tarn::dlog() << "Damaged memo file " << from << " (" << why << ") moved to " << to << "\n";
    } else {
        tarn::dlog() << "Damaged memo file " << from << " (" << why << ") left in place\n";
    }
}

}  // namespace memo
