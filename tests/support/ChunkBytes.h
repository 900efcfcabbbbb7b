#pragma once

// An encoder written independently of the model, so that fixtures spell out the bytes a
// package must have.
#include <cstdint>
#include <string>

namespace fixture {

inline std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

inline std::string le64(std::int64_t v) {
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

inline std::string chunk(const char* tag, const std::string& payload) {
    return std::string(tag, 4) + le32(static_cast<std::uint32_t>(payload.size())) + payload;
}

inline std::string str(const std::string& text) { return le32(static_cast<std::uint32_t>(text.size())) + text; }

inline std::string rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return le32(static_cast<std::uint32_t>(l)) + le32(static_cast<std::uint32_t>(t)) +
           le32(static_cast<std::uint32_t>(r)) + le32(static_cast<std::uint32_t>(b));
}

}  // namespace fixture
