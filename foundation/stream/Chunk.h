#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/BaseOStream.h"
#include "foundation/stream/MemoryStream.h"

namespace tarn {

// The tag whose bytes in memory (and in the file) are the four characters in order.
constexpr std::uint32_t make_tag(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

// The four characters of a tag, for logs and messages.
std::string tag_text(std::uint32_t tag);

// A tagged record: four-character tag, 32-bit payload length, payload. Chunks nest: a
// payload is a sequence of values and chunks. Movable, not copyable.
class Chunk {
public:
    Chunk();
    explicit Chunk(std::uint32_t tag);
    Chunk(Chunk&&) noexcept = default;
    Chunk& operator=(Chunk&&) noexcept = default;

    std::uint32_t tag() const { return tag_; }
    // Written into when building a chunk, read from when taking one apart.
    MemoryStream& payload() { return *payload_; }
    const MemoryStream& payload() const { return *payload_; }

private:
    std::uint32_t tag_;
    std::unique_ptr<MemoryStream> payload_;
};

// Writes header and the payload's unconsumed bytes, in binary form.
BaseOStream& write_chunk(BaseOStream& output, const Chunk& chunk);
// The bytes `write_chunk` writes: what travels on the wire.
std::string chunk_bytes(const Chunk& chunk);

// Reads one chunk into `chunk` (replacing its tag and payload). False when no complete
// header could be read (the end of a sub-chunk sequence). A length larger than the bytes
// that can follow, or than the stream's length limit, throws IOException
// "read error(chunk length)" without reserving anything; a payload cut short by the source
// throws "read error(chunk)".
bool read_chunk(BaseIStream& input, Chunk& chunk);

// The next sub-chunk of `parent`'s payload; false once the payload is used up or its last
// header is cut short.
bool next_subchunk(Chunk& parent, Chunk& sub);

}  // namespace tarn
