#pragma once

#include <optional>

#include "browser/settings/KeyStore.h"

namespace fuzz_support {

// The key of the proxy password, kept in memory only: no keyring, no key file.
class MemoryKeyStore : public pelko::KeyStore {
public:
    std::optional<pelko::SecretKey> load() override { return key_; }
    bool save(const pelko::SecretKey& key) override {
        key_ = key;
        return true;
    }

private:
    std::optional<pelko::SecretKey> key_;
};

}  // namespace fuzz_support
