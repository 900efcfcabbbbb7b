/*
 * Loads and saves the secret key as a raw file of exactly SecretKey::kSize bytes. save reports
 * success only when the atomic stream commits.
 */
#include "browser/settings/KeyFileStore.h"

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"

namespace pelko {

std::optional<SecretKey> KeyFileStore::load() {
    tarn::FileStream file;
    if (!file.open(path_, tarn::Read | tarn::Binary)) return std::nullopt;
    SecretKey key;
    std::uint8_t extra = 0;
    try {
        // A short read fails, and so does any trailing data, because reading one more byte must
        // yield zero bytes.
        if (file.read(key.data(), SecretKey::kSize) != SecretKey::kSize || file.read(&extra, 1) != 0) {
            tarn::dlog() << "Damaged key file " << path_ << "\n";
            return std::nullopt;
        }
    } catch (const tarn::IOException&) {
        // An I/O error reads as no key, without the damage log line.
        return std::nullopt;
    }
    return key;
}

bool KeyFileStore::save(const SecretKey& key) {
    try {
        tarn::AtomicFileStream file(path_, 0600);
        file.write(key.data(), SecretKey::kSize);
        // A commit that fails or a stream that throws falls through to the log line and false.
        if (file.commit()) return true;
    } catch (const tarn::IOException&) {
    }
    tarn::dlog() << "Failed to save key file " << path_ << "\n";
    return false;
}

}  // namespace pelko
