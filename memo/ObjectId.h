#pragma once

#include <array>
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

}  // namespace memo
