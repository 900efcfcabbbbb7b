#include "memo/ObjectId.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace memo {

ObjectId ObjectId::generate() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // No kernel source: fall back to the library's, still unpredictable enough
            // for identity (ids are not secrets).
            std::random_device device;
            for (; got < sizeof bytes; ++got) bytes[got] = static_cast<unsigned char>(device());
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant
    auto word = [&bytes](int at) {
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    return ObjectId(word(0), word(4), word(8), word(12));
}

}  // namespace memo
