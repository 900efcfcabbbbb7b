/*
 * Seals the proxy password with a libsodium secret box and writes the result as hex digits, and
 * opens such text again, passing through unchanged any stored text that is not hex data with the
 * magic prefix. Both directions get the key through key(), which asks the KeyStore once and caches
 * the answer; only protect may create and save a fresh random key. libsodium is initialised once
 * per process through a function-local static, first from the constructor, and each call checks
 * the stored result. Opened bytes go into a WipedBytes buffer, so they are zeroed once the
 * returned string has been copied from it.
 */
#include "browser/settings/PasswordProtector.h"

#include <sodium.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "browser/settings/KeyFileStore.h"
#include "browser/settings/SecretServiceKeyStore.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

constexpr char kMagic[] = {'P', 'P', 'W', '1'};
constexpr std::size_t kMagicSize = sizeof kMagic;
// The header is the 4 magic bytes plus the 24-byte nonce, 28 bytes in all; the sealed password
// follows it.
constexpr std::size_t kHeaderSize = kMagicSize + crypto_secretbox_NONCEBYTES;

// Wipes the plain bytes it held when it goes away.
struct WipedBytes {
    std::vector<std::uint8_t> bytes;
    explicit WipedBytes(std::size_t size) : bytes(size) {}
    ~WipedBytes() { sodium_memzero(bytes.data(), bytes.size()); }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
};

bool initialise_sodium() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The bytes of a text made only of hexadecimal digit pairs; nullopt otherwise.
std::optional<std::vector<std::uint8_t>> hex_bytes(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 2);
    std::size_t length = 0;
    const char* end = nullptr;
    // With no ignore set, decoding stops at the first non-hex character, so end or length falls
    // short and the text is rejected; "0g", for example, gives nullopt.
    if (sodium_hex2bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end) != 0 ||
        length != bytes.size() || end != text.data() + text.size())
        return std::nullopt;
    return bytes;
}

}  // namespace

PasswordProtector::PasswordProtector(std::unique_ptr<KeyStore> store) : store_(std::move(store)) {
    initialise_sodium();
}

std::unique_ptr<KeyStore> PasswordProtector::default_store(const std::string& data_folder) {
    if (SecretServiceKeyStore::available()) return std::make_unique<SecretServiceKeyStore>();
    return std::make_unique<KeyFileStore>(data_folder + "/" + KeyFileStore::kFileName);
}

const SecretKey* PasswordProtector::key(bool create) {
    // The store is asked only once, even when it has no key; later calls reuse key_ without
    // touching the store again.
    if (!looked_up_) {
        looked_up_ = true;
        key_ = store_->load();
    }
    if (!key_ && create) {
        SecretKey fresh = SecretKey::random();
        // When the store cannot keep the new key, it is dropped and nothing is sealed under it;
        // the next call tries again with another random key.
        if (!store_->save(fresh)) return nullptr;
        key_ = fresh;
    }
    return key_ ? &*key_ : nullptr;
}

std::string PasswordProtector::protect(std::string_view password) {
    if (password.empty()) return {};
    const SecretKey* k = initialise_sodium() ? key(true) : nullptr;
    if (!k) {
        tarn::dlog() << "Proxy password not saved: no key to protect it\n";
        return {};
    }
    // For a 3-byte password this is 28 header + 16 MAC + 3 = 47 bytes.
    std::vector<std::uint8_t> sealed(kHeaderSize + crypto_secretbox_MACBYTES + password.size());
    std::memcpy(sealed.data(), kMagic, kMagicSize);
    std::uint8_t* nonce = sealed.data() + kMagicSize;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + kHeaderSize,
                          reinterpret_cast<const unsigned char*>(password.data()), password.size(), nonce,
                          k->data());
    // 47 bytes give 94 digits; sodium_bin2hex needs one more byte for its terminating NUL, which
    // pop_back then drops.
    std::string hex(sealed.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), sealed.data(), sealed.size());
    hex.pop_back();
    return hex;
}

std::string PasswordProtector::unprotect(std::string_view stored) {
    std::optional<std::vector<std::uint8_t>> sealed = hex_bytes(stored);
    // Text that is not hex, is shorter than 44 bytes (88 digits) or lacks the magic is taken as a
    // plain password.
    if (!sealed || sealed->size() < kHeaderSize + crypto_secretbox_MACBYTES ||
        std::memcmp(sealed->data(), kMagic, kMagicSize) != 0)
        return std::string(stored);  // not protected data: a plain password
    // Opening passes false, so reading never creates or saves a key.
    const SecretKey* k = initialise_sodium() ? key(false) : nullptr;
    WipedBytes plain(sealed->size() - kHeaderSize - crypto_secretbox_MACBYTES);
    if (!k || crypto_secretbox_open_easy(plain.bytes.data(), sealed->data() + kHeaderSize,
                                         sealed->size() - kHeaderSize, sealed->data() + kMagicSize,
                                         k->data()) != 0) {
        tarn::dlog() << "Proxy password could not be decrypted\n";
        return {};
    }
    // The string is copied out before plain's destructor wipes the buffer.
    return std::string(plain.bytes.begin(), plain.bytes.end());
}

}  // namespace pelko
