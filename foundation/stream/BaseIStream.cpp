/*
 * Buffered input over a subclass's `read_raw`. `refill` fetches up to `kBufferSize` bytes and
 * terminates them with a NUL, and tokens, text values and binary reads all consume the range
 * `current_`..`end_`. A fetch shorter than the buffer marks the end of data, and `eof` holds only
 * once that mark is set and the buffer is drained. In text mode each extractor reads one
 * delimiter-separated token and parses it with sscanf. In binary mode it copies the value's memory
 * image. `remaining` and `check_length` let a caller reject a declared length before reserving
 * room for it.
 */
#include "foundation/stream/BaseIStream.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "foundation/stream/IOException.h"

namespace tarn {

static_assert(std::endian::native == std::endian::little,
              "binary values are read as little-endian memory images");

namespace {
constexpr const char kTokenError[] = "read error(BaseIStream::get_token)";
constexpr const char kReadError[] = "read error(BaseIStream::read)";
constexpr std::size_t kScratch = 1024;
}  // namespace

BaseIStream::BaseIStream(bool text) : text_(text) {
    set_delimiters(" \t\n");
    // Both pointers start on `empty_`, so the buffer counts as empty and the first read calls
    // `refill`.
    current_ = end_ = empty_;
}

bool BaseIStream::eof() const { return current_ == end_ && end_of_data_; }

bool BaseIStream::fail() const { return fail_; }

void BaseIStream::error(const char* message) {
    fail_ = true;
    throw IOException(message);
}

void BaseIStream::reset() {
    fail_ = false;
    end_of_data_ = false;
    current_ = end_ = empty_;
}

void BaseIStream::set_delimiters(const char* delimiters) {
    // A longer set is cut to `kMaxDelimiters` characters.
    std::size_t n = strnlen(delimiters, kMaxDelimiters);
    std::memcpy(delimiters_, delimiters, n);
    delimiters_[n] = '\0';
}

void BaseIStream::refill(const char* message) {
    // The extra byte holds the NUL written after a full read.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize + 1);
    current_ = end_ = buffer_.get();
    buffer_[0] = '\0';
    char* last = read_raw(buffer_.get(), kBufferSize);
    if (last == nullptr) {
        reset();
        error(message);
    }
    end_ = last;
    *end_ = '\0';  // a NUL always follows the data, so scanning stops at the end
    // A fetch shorter than `kBufferSize` marks the end of data, so later reads of the drained
    // buffer see `eof`.
    if (static_cast<std::size_t>(end_ - buffer_.get()) < kBufferSize) set_end_of_data();
}

bool BaseIStream::get_token(char* buffer, std::size_t capacity) {
    if (capacity == 0) return true;
    buffer[0] = '\0';
    // The terminator of the set is not a delimiter: a NUL byte ends a token instead.
    auto is_delimiter = [this](char c) {
        return c != '\0' && std::strchr(delimiters_, c) != nullptr;
    };
    auto need_data = [this] { return buffer_empty() && !end_of_data_; };

    for (;;) {
        if (need_data()) refill(kTokenError);
        // Skips leading delimiters, and stops at the end of data so that an all-delimiter input
        // yields an empty token.
        if (!is_delimiter(*current_)) break;
        if (eof()) break;
        ++current_;
    }
    std::size_t n = 0;
    for (;;) {
        if (need_data()) refill(kTokenError);
        char c = *current_;
        // Capacity minus one leaves room for the terminator: with capacity 4 and input "abcdef ",
        // the token is "abc".
        if (is_delimiter(c) || c == '\0' || n == capacity - 1 || eof()) break;
        buffer[n++] = c;
        ++current_;
    }
    buffer[n] = '\0';
    // Steps past the byte that ended the token, so the next call starts beyond it.
    if (!buffer_empty()) ++current_;
    // When newline is not a delimiter, a token is cut at its first carriage return, so "abc\r"
    // becomes "abc".
    if (std::strchr(delimiters_, '\n') == nullptr) {
        if (char* cr = std::strchr(buffer, '\r')) *cr = '\0';
    }
    return true;
}

std::size_t BaseIStream::read(void* buffer, std::size_t count) {
    char* out = static_cast<char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        std::size_t wanted = count - delivered;
        if (buffer_empty() && wanted >= kBufferSize) {
            // Large reads bypass the buffer; the source sees the same sequence of bytes.
            char* last = read_raw(out + delivered, wanted);
            if (last == nullptr) {
                reset();
                error(kReadError);
            }
            std::size_t got = static_cast<std::size_t>(last - (out + delivered));
            delivered += got;
            // A short fetch marks the end of data. An unpaced stream returns the partial count,
            // while a paced one keeps receiving until `count` bytes arrive.
            if (got < wanted) {
                set_end_of_data();
                if (!paced_) break;
            }
            continue;
        }
        if (buffer_empty()) refill(kReadError);
        std::size_t n = std::min(wanted, static_cast<std::size_t>(end_ - current_));
        std::memcpy(out + delivered, current_, n);
        current_ += n;
        delivered += n;
        // An unpaced stream returns fewer bytes once the source is drained, and a paced one loops
        // into `refill` again.
        if (!paced_ && eof()) break;
    }
    return delivered;
}

template <typename T>
BaseIStream& BaseIStream::extract_binary(T& value) {
    // A short read leaves the value unchanged, or partly overwritten, as the format allows.
    read(&value, sizeof value);
    return *this;
}

bool BaseIStream::next_text_token(char* scratch, std::size_t capacity) {
    get_token(scratch, capacity);
    // An empty token (end of data) means nothing is parsed and the target keeps its value.
    return scratch[0] != '\0';
}

BaseIStream& BaseIStream::operator>>(bool& value) {
    if (!text_) {
        // The binary form is one byte, and the value changes only when that byte arrives.
        unsigned char byte = value ? 1 : 0;
        if (read(&byte, 1) == 1) value = byte != 0;
        return *this;
    }
    char scratch[kScratch];
    int parsed = 0;
    if (next_text_token(scratch, sizeof scratch) && std::sscanf(scratch, "%d", &parsed) == 1)
        value = parsed != 0;
    return *this;
}

BaseIStream& BaseIStream::operator>>(float& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    if (next_text_token(scratch, sizeof scratch)) std::sscanf(scratch, "%f", &value);
    return *this;
}

BaseIStream& BaseIStream::operator>>(double& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    if (next_text_token(scratch, sizeof scratch)) std::sscanf(scratch, "%lf", &value);
    return *this;
}

BaseIStream& BaseIStream::operator>>(std::uint32_t& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    if (next_text_token(scratch, sizeof scratch)) std::sscanf(scratch, "%" SCNu32, &value);
    return *this;
}

BaseIStream& BaseIStream::operator>>(std::int32_t& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    if (next_text_token(scratch, sizeof scratch)) std::sscanf(scratch, "%" SCNd32, &value);
    return *this;
}

BaseIStream& BaseIStream::operator>>(std::int64_t& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    if (next_text_token(scratch, sizeof scratch)) std::sscanf(scratch, "%" SCNd64, &value);
    return *this;
}

BaseIStream& BaseIStream::operator>>(std::uint64_t& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    if (next_text_token(scratch, sizeof scratch)) std::sscanf(scratch, "%" SCNu64, &value);
    return *this;
}

BaseIStream& BaseIStream::operator>>(char& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    // A text char is the first character of its token.
    if (next_text_token(scratch, sizeof scratch)) value = scratch[0];
    return *this;
}

BaseIStream& BaseIStream::operator>>(unsigned char& value) {
    if (!text_) return extract_binary(value);
    char scratch[kScratch];
    unsigned int parsed = 0;
    // A text unsigned char is parsed as hexadecimal: "ff" gives 255.
    if (next_text_token(scratch, sizeof scratch) && std::sscanf(scratch, "%x", &parsed) == 1)
        value = static_cast<unsigned char>(parsed);
    return *this;
}

std::optional<std::uint64_t> BaseIStream::remaining() const {
    auto source = source_remaining();
    if (!source) return std::nullopt;
    // Bytes left in the source plus the bytes already buffered; unknown when the source cannot
    // tell.
    return *source + static_cast<std::uint64_t>(end_ - current_);
}

void BaseIStream::check_length(std::uint64_t length, const char* message) {
    auto left = remaining();
    // A limit of 0 disables the cap: with the 64 MiB default, a declared 100 MiB length is
    // rejected even when `remaining` is unknown.
    bool too_long = (left && length > *left) || (length_limit_ != 0 && length > length_limit_);
    if (too_long) error(message);
}

std::string_view BaseIStream::buffered() const {
    // The view points into the read buffer, so the next `refill` invalidates it.
    return std::string_view(current_, static_cast<std::size_t>(end_ - current_));
}

}  // namespace tarn
