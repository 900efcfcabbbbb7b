/*
 * Converts one memo object to and from the private clipboard form. Writing wraps a clone in a
 * one-object package written to a memory stream; reading parses such a package and hands back a
 * clone of its only object.
 */
#include "layer/edit/MemoClipboard.h"

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/MemoPackage.h"

namespace layer {

std::string MemoClipboard::to_bytes(const memo::MemoObject& object) {
    memo::MemoPackage package;
    package.add_object(object.Clone());
    tarn::MemoryStream out;
    package.write(out);
    return std::string(out.bytes());
}

std::unique_ptr<memo::MemoObject> MemoClipboard::from_bytes(std::string_view bytes) {
    // Empty or oversized input is refused before any parsing is attempted.
    if (bytes.empty() || bytes.size() > kMaxBytes) return nullptr;
    try {
        tarn::MemoryStream in(bytes);
        memo::MemoPackage package;
        // An object of a kind this program cannot draw would paste as nothing.
        if (!package.read(in) || package.object_count() != 1 || !package.object_at(0)->known_kind()) return nullptr;
        return package.object_at(0)->Clone();
    } catch (const tarn::IOException&) {
        return nullptr;
    }
}

}  // namespace layer
