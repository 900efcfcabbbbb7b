#include "foundation/fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarn {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

// Closes a descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FileSystem& FileSystem::real() {
    static FileSystem instance;
    return instance;
}

bool FileSystem::read_file(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The size is only a hint for the first block: the file may change while it is read.
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (1 << 30))
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char block[65536];
    for (;;) {
        ssize_t got = ::read(file.fd, block, sizeof block);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            bytes.clear();
            return false;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

bool FileSystem::write_new_file(const std::string& path, std::string_view bytes, mode_t mode, bool sync) {
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)};
    if (file.fd < 0) return false;
    while (!bytes.empty()) {
        ssize_t sent = ::write(file.fd, bytes.data(), bytes.size());
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    if (sync && ::fdatasync(file.fd) != 0) return false;
    int fd = file.fd;
    file.fd = -1;
    return ::close(fd) == 0;
}

bool FileSystem::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool FileSystem::exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool FileSystem::list(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    return true;
}

bool FileSystem::make_folders(const std::string& path) {
    if (path.empty()) return false;
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_temporary_name(std::string_view name) {
    // "<target>.tmp-<pid>-<count>": a package file always ends in ".pmo", so an address that
    // happens to hold ".tmp-" is never taken for one.
    std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos) return false;
    std::string_view tail = name.substr(mark + kTemporaryMark.size());
    if (tail.empty()) return false;
    for (char c : tail)
        if ((c < '0' || c > '9') && c != '-') return false;
    return true;
}

bool write_file_atomically(FileSystem& fs, const std::string& path, std::string_view bytes, mode_t mode) {
    // Unique within the process (the counter) and across processes (the pid): two writers
    // of one target never share a temporary file.
    static std::atomic<unsigned> counter{0};
    std::string temporary = path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                            std::to_string(counter.fetch_add(1));
    // The data must be on disk before the rename: then a power loss leaves the old file or
    // the new one, whole. Syncing the folder too would only make the new name durable
    // sooner, at twice the cost.
    if (!fs.write_new_file(temporary, bytes, mode, true) || !fs.rename(temporary, path)) {
        fs.remove(temporary);
        return false;
    }
    return true;
}

std::size_t remove_temporary_files(FileSystem& fs, const std::string& folder) {
    std::vector<std::string> names;
    if (!fs.list(folder, names)) return 0;
    std::size_t removed = 0;
    for (const std::string& name : names)
        if (is_temporary_name(name) && fs.remove(folder + "/" + name)) ++removed;
    return removed;
}

}  // namespace tarn
