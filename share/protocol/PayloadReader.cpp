/*
 * Reads fixed-size values, strings, nested chunks and counts from a chunk's payload. Each is first
 * checked by need against the bytes left, so a short payload raises "malformed payload" before any
 * read or allocation.
 */
#include "share/protocol/PayloadReader.h"

#include <cstring>

#include "foundation/stream/IOException.h"

namespace share {

std::uint64_t PayloadReader::left() const { return payload_.remaining().value_or(0); }

void PayloadReader::need(std::uint64_t bytes) {
    if (bytes > left()) payload_.error(kMalformed);
}

template <typename T>
T PayloadReader::fixed() {
    need(sizeof(T));
    T value{};
    payload_ >> value;
    return value;
}

std::uint8_t PayloadReader::u8() { return fixed<unsigned char>(); }

std::uint32_t PayloadReader::u32() { return fixed<std::uint32_t>(); }

std::int64_t PayloadReader::time() { return fixed<std::int64_t>(); }

std::string PayloadReader::string() {
    std::uint32_t length = u32();
    need(length);
    std::string bytes(length, '\0');
    payload_.read(bytes.data(), length);
    // Cuts the string at its first NUL byte: a length of 5 holding "ab\0cd" yields "ab", and all
    // five bytes are still consumed.
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

tarn::Chunk PayloadReader::chunk() {
    need(8);
    tarn::Chunk sub;
    try {
        tarn::read_chunk(payload_, sub);
    } catch (const tarn::IOException&) {
        payload_.error(kMalformed);
    }
    return sub;
}

std::uint32_t PayloadReader::count(std::size_t min_item_size) {
    std::uint32_t n = u32();
    // Multiplied in 64 bits so a count near 2^32 cannot wrap; 1000 items of at least 12 bytes need
    // 12000 bytes left.
    need(static_cast<std::uint64_t>(n) * min_item_size);
    return n;
}

}  // namespace share
