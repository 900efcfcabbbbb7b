#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "memo/MemoPackage.h"

namespace memo {

// One memo package per key (a page address), kept as one file per key in a folder, the
// ones in use in memory. Both memo stores keep their packages in one: the browser's on
// its user-interface thread, the server's under its store lock.
//
// The cache never loses a package: an entry leaves it only through `erase`, which callers
// use once its file holds the last version; a file that cannot be read is moved aside into
// the "damaged" folder, never deleted; temporary files of interrupted writes are removed
// by `remove_temporary_files` and never read.
//
// Threads: the entries and every member but `write_file` belong to one thread at a time
// (the caller's lock). `write_file` may run on any thread, also while another thread works
// on the entries: it touches only the file system.
class PackageCache {
public:
    struct Entry {
        std::string key;
        std::unique_ptr<MemoPackage> package;
        std::uint64_t version = 1;        // counts the changes made through the cache
        std::uint64_t saved_version = 0;  // the version the file holds
        bool unsaved() const { return saved_version < version; }
    };

    enum class Load { Loaded, Missing, Damaged };

    static constexpr const char* kDamagedFolder = "damaged";

    PackageCache(tarn::FileSystem& fs, std::string folder);
    ~PackageCache();
    PackageCache(const PackageCache&) = delete;
    PackageCache& operator=(const PackageCache&) = delete;

    const std::string& folder() const { return folder_; }
    // Later loads and writes use another folder (the server's folder setting changed).
    void set_folder(std::string folder) { folder_ = std::move(folder); }
    tarn::FileSystem& fs() { return fs_; }
    // The file of a key (UTF-8 path): the address escaped into a file name.
    std::string path_for(std::string_view key) const;

    Entry* find(std::string_view key);
    // Adds a package that has no file yet (or a newer one than its file): it counts as unsaved.
    Entry& insert(std::string key, std::unique_ptr<MemoPackage> package);
    // Reads the file at `path` (see `path_for`). Missing: no file. Damaged: the file could
    // not be read as a package; unless it was merely unreadable now, it was moved aside and
    // the debug log says where. Any thread: touches only the file system.
    Load read(const std::string& path, std::unique_ptr<MemoPackage>& package);
    // Adds a package just read from its file: saved, its cache time set to now.
    Entry& insert_saved(std::string key, std::unique_ptr<MemoPackage> package);
    // `read` then `insert_saved`.
    Load load(const std::string& key, Entry** loaded);
    // Removes an entry; the package is deleted.
    void erase(const Entry& entry);
    std::vector<std::unique_ptr<Entry>>& entries() { return entries_; }

    // A package's file content: its "PACK" chunk, also what a fetch sends.
    static std::string bytes_of(const MemoPackage& package);
    // Writes a file (see `path_for`) through a temporary file. The first failure after a
    // success is logged with the path; further ones are not, until writing works again.
    bool write_file(const std::string& path, std::string_view bytes);
    // Writes an entry's package and marks it saved. False when the write failed.
    bool save(Entry& entry);

    // Removes what interrupted writes left in the folder; answers how many.
    std::size_t remove_temporary_files();

private:
    void move_aside(const std::string& path, const std::string& why);

    tarn::FileSystem& fs_;
    std::string folder_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::atomic<bool> failing_{false};
};

}  // namespace memo
