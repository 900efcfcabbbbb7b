#include "memo/ObjectId.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

#include "foundation/stream/Coding.h"

namespace memo {

ObjectId ObjectId::generate() {
    std::uint8_t bytes[16];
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
    return ObjectId(tarn::get_u32(bytes), tarn::get_u32(bytes + 4), tarn::get_u32(bytes + 8), tarn::get_u32(bytes + 12));
}

}  // namespace memo
