/*
 * Keeps every written byte in one vector and reads from position_ forward, so written data is
 * readable at once. Reads normally copy straight from the vector. Bytes already pulled through the
 * base read buffer, for example by text tokens, are drained through the base path first.
 */
#include "foundation/stream/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {
// Growth step while the source cannot say how much follows.
constexpr std::size_t kStep = 64 * 1024;
}  // namespace

MemoryStream::MemoryStream() : BaseIOStream(false, false) {}

MemoryStream::MemoryStream(std::string_view bytes) : MemoryStream() {
    data_.assign(bytes.begin(), bytes.end());
}

bool MemoryStream::write_raw(const char* bytes, std::size_t count) {
    data_.insert(data_.end(), bytes, bytes + count);
    return true;
}

char* MemoryStream::read_raw(char* buffer, std::size_t capacity) {
    std::size_t n = std::min(capacity, unread());
    if (n != 0) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return buffer + n;
}

std::size_t MemoryStream::read(void* buffer, std::size_t count) {
    // Bytes in the read buffer come before the rest of the vector, so they are delivered first.
    if (!buffer_empty()) return BaseIStream::read(buffer, count);
    std::size_t n = std::min(count, unread());
    if (n != 0) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    // The end is marked as soon as the last byte is taken, so eof can answer true without another
    // refill.
    if (position_ == data_.size()) note_end_of_data();
    return n;
}

std::size_t MemoryStream::append_from(BaseIStream& input, std::size_t count) {
    auto known = input.remaining();
    // Example: a socket input with count 200000 grows the vector in 65536-byte steps: 65536,
    // 65536, 65536, 3392. A file that holds the whole count is read in one piece.
    std::size_t step = (known && *known >= count) ? count : kStep;
    std::size_t delivered = 0;
    while (delivered < count) {
        std::size_t piece = std::min(step, count - delivered);
        std::size_t old = data_.size();
        data_.resize(old + piece);
        std::size_t got = input.read(data_.data() + old, piece);
        // The vector shrinks to what arrived; a short piece means the input ended and stops the
        // loop.
        data_.resize(old + got);
        delivered += got;
        if (got < piece) break;
    }
    return delivered;
}

void MemoryStream::write_to(BaseOStream& output) const {
    std::string_view pending = buffered();
    if (pending.empty()) {
        output.write(data_.data() + position_, unread());
        return;
    }
    // Buffered bytes and the vector's rest are joined into one string, so the output gets a single
    // write.
    std::string all(pending);
    all.append(data_.data() + position_, unread());
    output.write(all.data(), all.size());
}

void MemoryStream::clear() {
    data_.clear();
    position_ = 0;
    reset();
}

}  // namespace tarn
