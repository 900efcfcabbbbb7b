#pragma once

#include <string_view>
#include <vector>

#include "foundation/stream/BaseIOStream.h"

namespace tarn {

// A growable byte vector read from the front: the payload of every chunk.
class MemoryStream : public BaseIOStream {
public:
    MemoryStream();
    explicit MemoryStream(std::string_view bytes);

    // Copies straight from the vector: chunk payloads are read in small typed pieces, and
    // the detour through the read buffer would double the work.
    std::size_t read(void* buffer, std::size_t count) override;

    // Bytes of the vector not yet taken by the input side (its read buffer not counted).
    std::size_t unread() const { return data_.size() - position_; }

    // Appends up to `count` bytes read from `input`; answers how many arrived. When the
    // input cannot tell how much follows, space grows as bytes arrive, not up front.
    std::size_t append_from(BaseIStream& input, std::size_t count);

    // Writes every byte not yet consumed (buffered ones first) with one `write`.
    void write_to(BaseOStream& output) const;

    // All bytes ever written, consumed or not.
    std::string_view bytes() const { return {data_.data(), data_.size()}; }
    std::size_t size() const { return data_.size(); }
    // Empties the vector and rewinds the input side.
    void clear();

protected:
    bool write_raw(const char* bytes, std::size_t count) override;
    char* read_raw(char* buffer, std::size_t capacity) override;
    std::optional<std::uint64_t> source_remaining() const override { return unread(); }

private:
    std::vector<char> data_;
    std::size_t position_ = 0;
};

}  // namespace tarn
