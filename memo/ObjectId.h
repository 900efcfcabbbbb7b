#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace memo {

// 128-bit object identity as four 32-bit words; all ones is the null id (no id yet).
class ObjectId {
public:
    ObjectId() : words_{kNullWord, kNullWord, kNullWord, kNullWord} {}
    ObjectId(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) : words_{a, b, c, d} {}

    // 16 bytes from the system's random source in the UUID version 4 layout, read as four
    // little-endian words.
    static ObjectId generate();

    bool is_null() const { return *this == ObjectId(); }
    std::uint32_t word(int i) const { return words_[static_cast<std::size_t>(i)]; }
    bool operator==(const ObjectId&) const = default;

private:
    static constexpr std::uint32_t kNullWord = 0xFFFFFFFFu;
    std::array<std::uint32_t, 4> words_;
};

// Hashes an id for unordered containers (ids are random: the words mix well enough).
struct ObjectIdHash {
    std::size_t operator()(const ObjectId& id) const {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (int i = 0; i < 4; ++i) h = (h ^ id.word(i)) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

}  // namespace memo
