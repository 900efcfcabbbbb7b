#include "foundation/stream/AtomicFileStream.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/stream/IOException.h"

namespace tarn {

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
    // The data must be on disk before the rename: then a power loss leaves the old file or
    // the new one, whole. Syncing the folder as well would only make the new name durable
    // sooner, at twice the cost, and every commit of the server waits for it.
    bool ok = fd >= 0 && ::fdatasync(fd) == 0;
    close();
    if (!ok || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        committed_ = true;  // nothing left to clean up
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace tarn
