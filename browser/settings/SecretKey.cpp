/*
 * Holds 32 key bytes that sodium_memzero wipes on destruction; copying duplicates the bytes,
 * random() fills them from libsodium's random source, and equality compares them in constant time
 * with sodium_memcmp.
 */
#include "browser/settings/SecretKey.h"

#include <sodium.h>

namespace pelko {

SecretKey::SecretKey() = default;

SecretKey::~SecretKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

SecretKey::SecretKey(const SecretKey& other) : bytes_(other.bytes_) {}

SecretKey& SecretKey::operator=(const SecretKey& other) {
    bytes_ = other.bytes_;
    return *this;
}

SecretKey SecretKey::random() {
    SecretKey key;
    randombytes_buf(key.bytes_.data(), key.bytes_.size());
    return key;
}

bool SecretKey::operator==(const SecretKey& other) const {
    return sodium_memcmp(bytes_.data(), other.bytes_.data(), kSize) == 0;
}

}  // namespace pelko
