/*
 * Frames tagged records. A chunk is an 8-byte little-endian header (tag, then payload length)
 * followed by the payload, which a MemoryStream holds. Writing sends the payload's unconsumed
 * bytes. Reading replaces the target chunk and fills its payload from the input; sub-chunks are
 * read out of a parent's payload the same way.
 */
#include "foundation/stream/Chunk.h"

#include <limits>

#include "foundation/stream/Coding.h"

namespace tarn {

// Writes the tag's four bytes in little-endian order, so make_tag("DATA") gives back "DATA".
std::string tag_text(std::uint32_t tag) {
    std::uint8_t bytes[4];
    put_u32(bytes, tag);
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

Chunk::Chunk() : Chunk(0) {}

Chunk::Chunk(std::uint32_t tag) : tag_(tag), payload_(std::make_unique<MemoryStream>()) {}

BaseOStream& write_chunk(BaseOStream& output, const Chunk& chunk) {
    const MemoryStream& payload = chunk.payload();
    // Bytes already pulled into the payload's read buffer count too, matching what write_to sends.
    std::size_t length = payload.buffered().size() + payload.unread();
    if (length > std::numeric_limits<std::uint32_t>::max()) output.error("write error(write)");
    // Tag and length go out in binary whatever the mode of the stream.
    std::uint8_t header[8];
    put_u32(header, chunk.tag());
    put_u32(header + 4, static_cast<std::uint32_t>(length));
    output.write(header, sizeof header);
    payload.write_to(output);
    return output;
}

std::string chunk_bytes(const Chunk& chunk) {
    MemoryStream out;
    write_chunk(out, chunk);
    return std::string(out.bytes());
}

bool read_chunk(BaseIStream& input, Chunk& chunk) {
    std::uint8_t header[8];
    // A short header ends the sequence, even a partial one; the bytes it had are consumed.
    if (input.read(header, sizeof header) < sizeof header) return false;
    std::uint32_t length = get_u32(header + 4);
    // The length is checked before the chunk is replaced, so a bad length leaves `chunk` as it
    // was.
    input.check_length(length, "read error(chunk length)");
    chunk = Chunk(get_u32(header));
    if (chunk.payload().append_from(input, length) < length) input.error("read error(chunk)");
    return true;
}

bool next_subchunk(Chunk& parent, Chunk& sub) {
    auto left = parent.payload().remaining();
    // When the remaining count is unknown, read_chunk decides: a short header answers false.
    if (left && *left == 0) return false;
    return read_chunk(parent.payload(), sub);
}

}  // namespace tarn
