#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/stream/Chunk.h"

namespace share {

// Takes the fields of one protocol payload apart, in order. Every field is checked against
// the bytes left in the payload before anything is read or reserved: a count, string or
// chunk that would run past the end raises IOException "malformed payload" (the payload of
// a peer is untrusted). Bytes after the last field read are ignored. Reads the chunk's
// payload in place; the chunk must outlive the reader.
class PayloadReader {
public:
    static constexpr const char* kMalformed = "malformed payload";

    explicit PayloadReader(tarn::Chunk& chunk) : payload_(chunk.payload()) {}

    std::uint8_t u8();
    std::uint32_t u32();
    std::int64_t time();
    // A length-prefixed string; like every string value it ends at its first NUL byte.
    std::string string();
    // A complete nested chunk (header and payload inside this payload).
    tarn::Chunk chunk();
    // A count of items each at least `min_item_size` bytes long: a count that cannot fit
    // in the rest of the payload is rejected before any item is read.
    std::uint32_t count(std::size_t min_item_size);

    std::uint64_t left() const;
    // The underlying payload, for readers of nested formats (the package reader); they
    // meet the same bounds through the stream's remaining count.
    tarn::MemoryStream& stream() { return payload_; }

private:
    void need(std::uint64_t bytes);
    template <typename T>
    T fixed();

    tarn::MemoryStream& payload_;
};

}  // namespace share
