#pragma once

#include <string>

#include "foundation/stream/BaseIOStream.h"

namespace tarn {

// Bits of the open mode. Text and Binary are accepted and ignored: a file stream always
// moves raw bytes, and callers switch it to text mode after opening.
enum StreamMode : unsigned {
    Text = 1,
    Binary = 2,
    Read = 4,
    Write = 8,
};

// A file on a POSIX descriptor. Write creates or truncates the file.
class FileStream : public BaseIOStream {
public:
    FileStream();
    // Throws IOException "<path>: file open error\n" when the file cannot be opened.
    FileStream(const std::string& path, unsigned mode);
    ~FileStream() override;

    bool open(const std::string& path, unsigned mode);
    void close();
    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

protected:
    // Takes ownership of an open descriptor (closing any earlier one).
    void adopt(int fd);

    bool write_raw(const char* bytes, std::size_t count) override;
    char* read_raw(char* buffer, std::size_t capacity) override;
    std::optional<std::uint64_t> source_remaining() const override;

private:
    int fd_ = -1;
};

}  // namespace tarn
