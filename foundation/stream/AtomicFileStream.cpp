#include "foundation/stream/AtomicFileStream.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/stream/IOException.h"

namespace tarn {

namespace {
std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
}  // namespace

AtomicFileStream::AtomicFileStream(std::string target, mode_t permissions)
    : target_(std::move(target)) {
    std::string pattern = target_ + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw IOException(target_ + ": file open error\n");
    fchmod(fd, permissions);
    temporary_.assign(name.data());
    adopt(fd);
}

AtomicFileStream::~AtomicFileStream() {
    if (!committed_) {
        close();
        ::unlink(temporary_.c_str());
    }
}

bool AtomicFileStream::commit() {
    if (committed_) return true;
    int fd = descriptor();
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    close();
    if (!ok || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        committed_ = true;  // nothing left to clean up
        return false;
    }
    committed_ = true;
    // Make the rename itself durable.
    int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace tarn
