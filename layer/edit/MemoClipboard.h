#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "memo/MemoObject.h"

namespace layer {

// The program-wide memo clipboard: a copy of the last object cut or copied, or nothing. A
// new copy replaces the old one. Also the object's private clipboard form: a package chunk
// holding the one object, read back as untrusted input (another program may offer it).
// UI thread only.
class MemoClipboard {
public:
    // A larger private form is refused: a photo larger than this is no sensible paste.
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    void store(const memo::MemoObject& object) { object_ = object.Clone(); }
    const memo::MemoObject* object() const { return object_.get(); }

    static std::string to_bytes(const memo::MemoObject& object);
    // The object of a private form; null unless it is a package chunk holding exactly one
    // object, within kMaxBytes.
    static std::unique_ptr<memo::MemoObject> from_bytes(std::string_view bytes);

private:
    std::unique_ptr<memo::MemoObject> object_;
};

}  // namespace layer
