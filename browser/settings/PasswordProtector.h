#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser/settings/KeyStore.h"

namespace pelko {

// Turns the proxy password into the protected text the settings file holds and back:
// a libsodium secret box (XSalsa20-Poly1305) under a key kept by a KeyStore, written as
// lowercase hexadecimal digits of  "PPW1" | 24-byte nonce | sealed password.
// The key is made on the first protect and fetched once. Neither the password nor the
// key ever goes to the debug log. User-interface thread only.
class PasswordProtector {
public:
    explicit PasswordProtector(std::unique_ptr<KeyStore> store);

    // The store a normal run uses: the Secret Service when one runs, else the key file in
    // the data folder.
    static std::unique_ptr<KeyStore> default_store(const std::string& data_folder);

    // The protected text; empty for an empty password, and also when no key can be had
    // (a line goes to the debug log): the password is then not saved rather than saved plain.
    std::string protect(std::string_view password);

    // The password of a protected text. A text that is not protected data at all (written
    // by hand, or by an older program) is the plain password itself. A text that is
    // protected data but does not open with our key (the key was lost) gives an empty
    // password and a debug-log line.
    std::string unprotect(std::string_view stored);

private:
    const SecretKey* key(bool create);

    std::unique_ptr<KeyStore> store_;
    std::optional<SecretKey> key_;
    bool looked_up_ = false;
};

}  // namespace pelko
