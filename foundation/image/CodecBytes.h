#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/stream/BaseIStream.h"
#include "foundation/stream/Coding.h"

// Byte helpers shared by our own codecs (BMP, PPM, TGA): little-endian fields (from
// Coding.h), exact reads and skips that never go past the data.
namespace tarn::codec_bytes {

using tarn::get_i32;
using tarn::get_u16;
using tarn::get_u32;
using tarn::put_u16;
using tarn::put_u32;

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
