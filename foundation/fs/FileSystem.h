#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// The few file operations the memo stores make, behind one interface so that tests can
// make a disk full, a rename fail or a file unreadable (a fake overrides single calls of
// the real one). Paths are UTF-8. Every call is safe from any thread; the real file
// system serialises nothing itself.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The process's real file system.
    static FileSystem& real();

    // The whole file into `bytes`. False, with `bytes` empty, when it cannot be opened or
    // read; `error` then says why (the system's text).
    virtual bool read_file(const std::string& path, std::string& bytes, std::string& error);
    // Creates `path` (it must not exist), writes every byte and, with `sync`, flushes them
    // to the disk. False when any step fails; a file that was created then stays for the
    // caller to remove.
    virtual bool write_new_file(const std::string& path, std::string_view bytes, mode_t mode, bool sync);
    // Replaces `to` by `from` in one step.
    virtual bool rename(const std::string& from, const std::string& to);
    virtual bool remove(const std::string& path);
    virtual bool exists(const std::string& path);
    // The names in a folder, without "." and "..". False when it cannot be read.
    virtual bool list(const std::string& folder, std::vector<std::string>& names);
    // Makes a folder and its missing parents. True when it exists afterwards.
    virtual bool make_folders(const std::string& path);
};

// What a crash may leave of a file written by `write_file_atomically`, recognised by name.
bool is_temporary_name(std::string_view name);

// Writes a file so that a crash at any moment leaves either the old file or the new one,
// whole: bytes go to a new temporary file beside the target (named so that
// `is_temporary_name` knows it), are synced, and the temporary file is renamed onto the
// target. False, with the target untouched and no temporary file left, on any failure.
bool write_file_atomically(FileSystem& fs, const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Removes the temporary files that interrupted writes left in a folder; answers how many.
std::size_t remove_temporary_files(FileSystem& fs, const std::string& folder);

}  // namespace tarn
