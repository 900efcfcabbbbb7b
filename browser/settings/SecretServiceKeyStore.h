#pragma once

#include "browser/settings/KeyStore.h"

namespace pelko {

// Keeps the key in the desktop's Secret Service (through libsecret), as hexadecimal text
// under the label "Pelko proxy password key". Blocking calls; the first one connects to the
// session bus.
class SecretServiceKeyStore : public KeyStore {
public:
    // True when a Secret Service runs on the session bus now. Does not start one, and
    // answers false at once when there is no session bus.
    static bool available();

    std::optional<SecretKey> load() override;
    bool save(const SecretKey& key) override;
};

}  // namespace pelko
