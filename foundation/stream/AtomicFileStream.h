#pragma once

#include <string>
#include <sys/types.h>

#include "foundation/stream/FileStream.h"

namespace tarn {

// Writes a file so that a crash at any moment leaves either the old or the new file whole:
// bytes go to a temporary file beside the target, and `commit` syncs and renames it into
// place. Without `commit` (an exception, an early return) the temporary file is removed.
class AtomicFileStream : public FileStream {
public:
    // Throws IOException "<path>: file open error\n" when the temporary file cannot be made.
    explicit AtomicFileStream(std::string target, mode_t permissions = 0644);
    ~AtomicFileStream() override;

    // Syncs, closes and renames onto the target. False (and the target untouched) on failure.
    bool commit();

    const std::string& target() const { return target_; }

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace tarn
