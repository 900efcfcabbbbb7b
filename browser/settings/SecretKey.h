#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelko {

// The 32-byte key that protects the proxy password. Its bytes are wiped when it goes away,
// so copies of the key do not linger in freed memory.
class SecretKey {
public:
    static constexpr std::size_t kSize = 32;

    SecretKey();  // all zero
    ~SecretKey();
    SecretKey(const SecretKey& other);
    SecretKey& operator=(const SecretKey& other);

    // A fresh key from the system's random source.
    static SecretKey random();

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    bool operator==(const SecretKey& other) const;

private:
    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace pelko
