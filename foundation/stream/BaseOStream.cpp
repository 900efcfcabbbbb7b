/*
 * Turns typed values into bytes for a sink that subclasses supply through write_raw. Every
 * insertion either copies the value's bytes as they lie in memory (binary) or formats them with
 * format_text (text). It then hands them to write or put_text, which call the sink at once
 * (unbuffered) or gather them in the 512-byte buffer that flush empties. Any sink failure goes
 * through error, which marks the stream failed and throws IOException, so the bool results here
 * are only ever true.
 */
#include "foundation/stream/BaseOStream.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/stream/IOException.h"
#include "foundation/util/TextFormat.h"

namespace tarn {

namespace {
constexpr const char kFlushError[] = "write error (flush)";
constexpr const char kTextError[] = "write error(textout)";
constexpr const char kWriteError[] = "write error(write)";

}  // namespace

// Only buffered streams get the buffer; every other path checks buffered_ before touching it.
BaseOStream::BaseOStream(bool text, bool buffered) : text_(text), buffered_(buffered) {
    if (buffered_) buffer_ = std::make_unique<char[]>(kBufferCapacity);
}

bool BaseOStream::fail() const { return fail_; }

void BaseOStream::error(const char* message) {
    fail_ = true;
    throw IOException(message);
}

void BaseOStream::flush() {
    // An unbuffered stream or an empty buffer has nothing to send, so repeated flushes cost
    // nothing.
    if (!buffered_ || fill_ == 0) return;
    std::size_t n = fill_;
    // fill_ is cleared before the sink runs, so the exception of a failing write leaves the buffer
    // empty rather than holding bytes a later flush would send again.
    fill_ = 0;
    if (!write_raw(buffer_.get(), n)) error(kFlushError);
}

void BaseOStream::put_text(const char* text) { put_text(text, std::strlen(text)); }

void BaseOStream::put_text(const char* text, std::size_t length) {
    if (!buffered_) {
        if (!write_raw(text, length)) error(kTextError);
        return;
    }
    // Buffered text keeps fill_ below 512. When the text would overflow, the buffer is sent first;
    // text that alone reaches 512 bytes goes through write. Example: fill_ 500 and 20 bytes of
    // text flush the 500, then copy the 20.
    if (fill_ + length > kBufferCapacity) flush();
    if (fill_ + length >= kBufferCapacity) {
        write(text, length);
        return;
    }
    std::memcpy(buffer_.get() + fill_, text, length);
    fill_ += length;
}

bool BaseOStream::write(const void* bytes, std::size_t count) {
    // An empty source may have no address at all (an empty vector's data()).
    if (count == 0) return true;
    const char* data = static_cast<const char*>(bytes);
    if (!buffered_) {
        if (!write_raw(data, count)) error(kWriteError);
        return true;
    }
    // Keeps fill_ at most 511. Example: fill_ 500, count 20: n = 11, 511 bytes go out and the
    // other 9 start a new buffer. Example: fill_ 0, count 2000: n = 511 goes out, then 1489 bytes
    // go straight to the sink.
    if (fill_ + count >= kBufferCapacity) {
        // Top up and send the buffer, then pass a long rest on in one piece: the peer sees
        // the same bytes in the same order as with buffer-sized pieces.
        std::size_t n = std::min(kBufferCapacity - 1 - fill_, count);
        std::memcpy(buffer_.get() + fill_, data, n);
        std::size_t total = fill_ + n;
        fill_ = 0;
        if (!write_raw(buffer_.get(), total)) error(kWriteError);
        data += n;
        count -= n;
        if (count >= kBufferCapacity) {
            if (!write_raw(data, count)) error(kWriteError);
            return true;
        }
    }
    std::memcpy(buffer_.get() + fill_, data, count);
    fill_ += count;
    return true;
}

template <typename T>
BaseOStream& BaseOStream::insert_binary(T value) {
    write(&value, sizeof value);
    return *this;
}

BaseOStream& BaseOStream::operator<<(bool value) {
    // In binary mode a bool is one byte, 1 or 0.
    if (!text_) return insert_binary<unsigned char>(value ? 1 : 0);
    put_text(value ? "1" : "0", 1);
    return *this;
}

BaseOStream& BaseOStream::operator<<(const char* text) {
    if (!text_) {
        // Binary mode writes the characters alone, with no terminator and no length.
        write(text, std::strlen(text));
        return *this;
    }
    put_text(text);
    return *this;
}

BaseOStream& BaseOStream::operator<<(const std::string& text) {
    if (!text_) {
        write(text.data(), text.size());
        return *this;
    }
    put_text(text.data(), text.size());
    return *this;
}

BaseOStream& BaseOStream::operator<<(float value) {
    if (!text_) return insert_binary(value);
    // The float is widened to double for the variadic call; "%f" gives six decimals, so 1.5
    // becomes "1.500000".
    std::string text = format_text("%f", static_cast<double>(value));
    put_text(text.data(), text.size());
    return *this;
}

BaseOStream& BaseOStream::operator<<(double value) {
    if (!text_) return insert_binary(value);
    std::string text = format_text("%lf", value);
    put_text(text.data(), text.size());
    return *this;
}

BaseOStream& BaseOStream::operator<<(std::uint32_t value) {
    if (!text_) return insert_binary(value);
    std::string text = format_text("%" PRIu32, value);
    put_text(text.data(), text.size());
    return *this;
}

BaseOStream& BaseOStream::operator<<(std::int32_t value) {
    if (!text_) return insert_binary(value);
    std::string text = format_text("%" PRId32, value);
    put_text(text.data(), text.size());
    return *this;
}

BaseOStream& BaseOStream::operator<<(std::int64_t value) {
    if (!text_) return insert_binary(value);
    std::string text = format_text("%" PRId64, value);
    put_text(text.data(), text.size());
    return *this;
}

BaseOStream& BaseOStream::operator<<(std::uint64_t value) {
    if (!text_) return insert_binary(value);
    std::string text = format_text("%" PRIu64, value);
    put_text(text.data(), text.size());
    return *this;
}

BaseOStream& BaseOStream::operator<<(char value) {
    if (!text_) return insert_binary(value);
    // Text mode writes a char as the character itself.
    put_text(&value, 1);
    return *this;
}

BaseOStream& BaseOStream::operator<<(unsigned char value) {
    if (!text_) return insert_binary(value);
    // Text mode writes an unsigned char as lowercase hex without padding: 255 becomes "ff", 10
    // becomes "a".
    std::string text = format_text("%x", static_cast<unsigned int>(value));
    put_text(text.data(), text.size());
    return *this;
}

}  // namespace tarn
