#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/stream/BaseIStream.h"

// Byte helpers shared by our own codecs (BMP, PPM, TGA): little-endian fields in a byte
// buffer, exact reads and skips that never go past the data.
namespace tarn::codec_bytes {

inline std::uint16_t get_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t get_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t get_i32(const std::uint8_t* p) { return static_cast<std::int32_t>(get_u32(p)); }

inline void put_u16(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put_u32(std::uint8_t* p, std::uint32_t value) {
    put_u16(p, value);
    put_u16(p + 2, value >> 16);
}

// True when all `count` bytes arrived.
inline bool read_exact(BaseIStream& in, void* buffer, std::size_t count) {
    return in.read(buffer, count) == count;
}

// False when the stream knows that fewer than `count` bytes follow; streams that cannot
// tell (sockets) are trusted here and caught by the short read later.
inline bool can_follow(const BaseIStream& in, std::uint64_t count) {
    const auto remaining = in.remaining();
    return !remaining || *remaining >= count;
}

// Reads and drops `count` bytes; false when the data ends first.
inline bool skip(BaseIStream& in, std::uint64_t count) {
    std::uint8_t scratch[512];
    while (count > 0) {
        const std::size_t step = count < sizeof scratch ? static_cast<std::size_t>(count) : sizeof scratch;
        if (!read_exact(in, scratch, step)) return false;
        count -= step;
    }
    return true;
}

}  // namespace tarn::codec_bytes
