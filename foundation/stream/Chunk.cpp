#include "foundation/stream/Chunk.h"

#include <limits>

namespace tarn {

std::string tag_text(std::uint32_t tag) {
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
    return text;
}

Chunk::Chunk() : Chunk(0) {}

Chunk::Chunk(std::uint32_t tag) : tag_(tag), payload_(std::make_unique<MemoryStream>()) {}

BaseOStream& write_chunk(BaseOStream& output, const Chunk& chunk) {
    const MemoryStream& payload = chunk.payload();
    std::size_t length = payload.buffered().size() + payload.unread();
    if (length > std::numeric_limits<std::uint32_t>::max()) output.error("write error(write)");
    // Tag and length go out in binary whatever the mode of the stream.
    unsigned char header[8];
    std::uint32_t values[2] = {chunk.tag(), static_cast<std::uint32_t>(length)};
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 4; ++i) header[4 * v + i] = static_cast<unsigned char>(values[v] >> (8 * i));
    output.write(header, sizeof header);
    payload.write_to(output);
    return output;
}

bool read_chunk(BaseIStream& input, Chunk& chunk) {
    unsigned char header[8];
    if (input.read(header, sizeof header) < sizeof header) return false;
    auto value = [&header](int at) {
        return static_cast<std::uint32_t>(header[at]) | static_cast<std::uint32_t>(header[at + 1]) << 8 |
               static_cast<std::uint32_t>(header[at + 2]) << 16 |
               static_cast<std::uint32_t>(header[at + 3]) << 24;
    };
    std::uint32_t length = value(4);
    input.check_length(length, "read error(chunk length)");
    chunk = Chunk(value(0));
    if (chunk.payload().append_from(input, length) < length) input.error("read error(chunk)");
    return true;
}

bool next_subchunk(Chunk& parent, Chunk& sub) {
    auto left = parent.payload().remaining();
    if (left && *left == 0) return false;
    return read_chunk(parent.payload(), sub);
}

}  // namespace tarn
