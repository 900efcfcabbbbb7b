#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace tarn {

// Input half of the stream library. Binary mode reads little-endian values of the file
// widths (4-byte int, 8-byte time); text mode parses whitespace-delimited tokens.
// Everything is read through one fixed 4096-byte buffer so that tokens and small values
// do not reach the source per byte. Not thread-safe: one thread uses a stream at a time.
class BaseIStream {
public:
    static constexpr std::size_t kBufferSize = 4096;
    static constexpr std::size_t kMaxDelimiters = 511;

    explicit BaseIStream(bool text = false);
    virtual ~BaseIStream() = default;
    BaseIStream(const BaseIStream&) = delete;
    BaseIStream& operator=(const BaseIStream&) = delete;

    // True when the read buffer is empty and the source has reported its end.
    virtual bool eof() const;
    virtual bool fail() const;

    // Reads one token delimited by the delimiter set into `buffer` (NUL-terminated, at most
    // capacity - 1 characters). Always true; an exhausted source yields an empty token.
    virtual bool get_token(char* buffer, std::size_t capacity);

    // Delivers up to `count` bytes; fewer only at the end of the data. Paced streams
    // (sockets) keep waiting until the whole count has arrived.
    virtual std::size_t read(void* buffer, std::size_t count);

    // Typed extraction. At the end of the data the value is left unchanged (binary mode
    // ignores a short read, as does an empty token in text mode).
    virtual BaseIStream& operator>>(bool& value);
    virtual BaseIStream& operator>>(float& value);
    virtual BaseIStream& operator>>(double& value);
    virtual BaseIStream& operator>>(std::uint32_t& value);
    virtual BaseIStream& operator>>(std::int32_t& value);
    virtual BaseIStream& operator>>(std::int64_t& value);
    virtual BaseIStream& operator>>(std::uint64_t& value);
    virtual BaseIStream& operator>>(char& value);
    virtual BaseIStream& operator>>(unsigned char& value);

    bool buffer_empty() const { return current_ == end_; }
    [[noreturn]] virtual void error(const char* message);
    void set_end_of_data() { end_of_data_ = true; }
    virtual void reset();

    bool text_mode() const { return text_; }
    void set_input_text_mode(bool text) { text_ = text; }
    // At most 511 characters are kept; "\n" reads a text file line by line.
    void set_delimiters(const char* delimiters);

    // Bytes that can still be read, buffered ones included, when the source knows it
    // (memory, regular files); nullopt for sources whose end is not known in advance.
    std::optional<std::uint64_t> remaining() const;

    // Largest single chunk or string a reader of this stream accepts when the source cannot
    // tell how much follows (sockets). 0 means no limit beyond what `remaining` tells.
    std::uint64_t length_limit() const { return length_limit_; }
    void set_length_limit(std::uint64_t limit) { length_limit_ = limit; }

    // Throws when a length read from the data cannot be satisfied: more than can follow or
    // more than the limit. Nothing is reserved before this check.
    void check_length(std::uint64_t length, const char* message);

    // The bytes already taken from the source but not yet consumed.
    std::string_view buffered() const;

protected:
    // The source: fills up to `capacity` bytes and answers the pointer just past the last
    // one, or null on failure. Fewer than `capacity` bytes means the source is exhausted.
    virtual char* read_raw(char* buffer, std::size_t capacity) = 0;
    // Sets the end-of-data flag for sources that deliver without the read buffer.
    void note_end_of_data() { end_of_data_ = true; }
    // Bytes the source itself still holds beyond the read buffer, when known.
    virtual std::optional<std::uint64_t> source_remaining() const { return std::nullopt; }

    bool paced_ = false;
    bool fail_ = false;

private:
    void refill(const char* message);
    template <typename T>
    BaseIStream& extract_binary(T& value);
    bool next_text_token(char* scratch, std::size_t capacity);

    bool end_of_data_ = false;
    bool text_;
    char delimiters_[kMaxDelimiters + 1];
    std::uint64_t length_limit_ = 0;
    // Allocated by the first refill: streams that are only written, or read in large
    // pieces, never need it (every chunk payload is a stream).
    std::unique_ptr<char[]> buffer_;
    char empty_[1] = {'\0'};
    char* current_;
    char* end_;
};

}  // namespace tarn
