/*
 * Moves bytes between the stream buffers and a POSIX file descriptor. open picks the flags from
 * the mode bits. write_raw and read_raw loop over the system calls until the whole request is done
 * or the file ends. source_remaining tells the input side how many bytes a regular file still
 * holds.
 */
#include "foundation/stream/FileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/stream/IOException.h"

namespace tarn {

FileStream::FileStream() : BaseIOStream(false, false) {}

FileStream::FileStream(const std::string& path, unsigned mode) : FileStream() {
    if (!open(path, mode)) throw IOException(path + ": file open error\n");
}

FileStream::~FileStream() { close(); }

bool FileStream::open(const std::string& path, unsigned mode) {
    // Both sides start over, so input buffered from the previous file is not read as part of the
    // new one.
    reset();
    close();
    int flags = O_CLOEXEC;
    // Text and Binary play no part; Read alone, or no bit at all, opens read-only.
    bool reading = (mode & Read) != 0;
    bool writing = (mode & Write) != 0;
    if (reading && writing)
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if (writing)
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
    else
        flags |= O_RDONLY;
    do {
        fd_ = ::open(path.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0 && reading) {
        // A folder opens read-only on Linux, but it is no file to read.
        struct stat st {};
        if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    return fd_ >= 0;
}

void FileStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Discards input buffered from this descriptor.
    BaseIStream::reset();
}

void FileStream::adopt(int fd) {
    close();
    fd_ = fd;
}

bool FileStream::write_raw(const char* bytes, std::size_t count) {
    if (fd_ < 0) return false;
    // write may accept only part of the bytes; the loop sends the rest.
    while (count > 0) {
        ssize_t n = ::write(fd_, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

char* FileStream::read_raw(char* buffer, std::size_t capacity) {
    if (fd_ < 0) return nullptr;
    std::size_t got = 0;
    // Fewer bytes than asked means the end of the file, so keep reading short results.
    while (got < capacity) {
        ssize_t n = ::read(fd_, buffer + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return nullptr;
        }
        // read answers zero at the end of the file.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return buffer + got;
}

std::optional<std::uint64_t> FileStream::source_remaining() const {
    // A closed stream has nothing left.
    if (fd_ < 0) return 0;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    // Example: a 10000-byte file after one 4096-byte refill has 5904 bytes left; a position past
    // the end gives 0.
    return at >= st.st_size ? 0 : static_cast<std::uint64_t>(st.st_size - at);
}

}  // namespace tarn
