#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarn {

// Output half of the stream library. Binary mode writes the value's little-endian bytes;
// text mode writes the value formatted as printf would, with no separators of its own.
// Files and memory are unbuffered; socket output uses a 512-byte buffer that its owner
// flushes before the stream goes away.
class BaseOStream {
public:
    static constexpr std::size_t kBufferCapacity = 512;

    BaseOStream(bool text, bool buffered);
    virtual ~BaseOStream() = default;
    BaseOStream(const BaseOStream&) = delete;
    BaseOStream& operator=(const BaseOStream&) = delete;

    virtual void flush();
    virtual bool fail() const;
    virtual void put_text(const char* text);
    virtual bool write(const void* bytes, std::size_t count);

    virtual BaseOStream& operator<<(bool value);
    virtual BaseOStream& operator<<(const char* text);
    // Bytes of a text that may hold any byte (Shift_JIS data); no length prefix.
    BaseOStream& operator<<(const std::string& text);
    virtual BaseOStream& operator<<(float value);
    virtual BaseOStream& operator<<(double value);
    virtual BaseOStream& operator<<(std::uint32_t value);
    virtual BaseOStream& operator<<(std::int32_t value);
    virtual BaseOStream& operator<<(std::int64_t value);
    virtual BaseOStream& operator<<(std::uint64_t value);
    virtual BaseOStream& operator<<(char value);
    virtual BaseOStream& operator<<(unsigned char value);

    [[noreturn]] virtual void error(const char* message);

    bool text_mode() const { return text_; }
    void set_output_text_mode(bool text) { text_ = text; }
    std::size_t buffered_count() const { return fill_; }

protected:
    // The sink: false when the bytes could not be written.
    virtual bool write_raw(const char* bytes, std::size_t count) = 0;

    bool fail_ = false;

private:
    void put_text(const char* text, std::size_t length);
    template <typename T>
    BaseOStream& insert_binary(T value);

    bool text_;
    bool buffered_;
    std::unique_ptr<char[]> buffer_;
    std::size_t fill_ = 0;
};

}  // namespace tarn
