/*
 * Parses a stored package from the bytes `fetch` returns. No package, a read reporting failure and
 * an IOException while reading all give null, alike.
 */
#include "server/PackageStore.h"

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"

namespace server {

std::unique_ptr<memo::MemoPackage> PackageStore::copy_of(const std::string& address) {
    std::optional<Fetched> fetched = fetch(address);
    if (!fetched) return nullptr;
    auto package = std::make_unique<memo::MemoPackage>();
    try {
        tarn::MemoryStream in(*fetched->bytes);
        if (!package->read(in)) return nullptr;
    } catch (const tarn::IOException&) {
        return nullptr;
    }
    return package;
}

}  // namespace server
