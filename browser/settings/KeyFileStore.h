#pragma once

#include <string>

#include "browser/settings/KeyStore.h"

namespace pelko {

// Keeps the key as 32 raw bytes in a file readable by its owner only (mode 0600), written
// atomically. A file of any other size is no key.
class KeyFileStore : public KeyStore {
public:
    static constexpr const char* kFileName = "proxykey.bin";

    // `path` is the key file itself, normally data folder + "/" + kFileName.
    explicit KeyFileStore(std::string path) : path_(std::move(path)) {}

    std::optional<SecretKey> load() override;
    bool save(const SecretKey& key) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace pelko
