#pragma once

#include <cstdint>
#include <string_view>

namespace tarn {

// A 64-bit FNV-1a hash: stable across runs, builds and machines, which std::hash is not.
// Long package file names end in it, so its value must never change: the start value is
// the one those files were named with (one digit shorter than the published basis).
inline std::uint64_t stable_hash(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace tarn
