#pragma once

#include <optional>

#include "browser/settings/SecretKey.h"

namespace pelko {

// Where the key of the protected proxy password is kept. Implementations: the Secret
// Service of the desktop session, or a private file in the data folder. Called on the
// user-interface thread; a call may block briefly (a desktop keyring can ask the user to
// unlock it).
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The stored key, or nullopt when there is none (or it cannot be read).
    virtual std::optional<SecretKey> load() = 0;
    // Stores the key, replacing an earlier one. False when it could not be kept.
    virtual bool save(const SecretKey& key) = 0;
};

}  // namespace pelko
