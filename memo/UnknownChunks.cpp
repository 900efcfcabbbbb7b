#include "memo/UnknownChunks.h"

#include "foundation/stream/Coding.h"

namespace memo {

void UnknownChunks::append(const tarn::Chunk& chunk) {
    // A copy shares the bytes: growing them in place would change the copy too. Only the
    // one holder can see a count of one, so the check cannot race with a new copy.
    if (!bytes_ || bytes_.use_count() > 1) bytes_ = std::make_shared<std::string>(bytes());
    std::string_view payload = chunk.payload().bytes();
    std::uint8_t header[8];
    tarn::put_u32(header, chunk.tag());
    tarn::put_u32(header + 4, static_cast<std::uint32_t>(payload.size()));
    bytes_->append(reinterpret_cast<const char*>(header), sizeof header);
    bytes_->append(payload);
}

void UnknownChunks::write(tarn::BaseOStream& out) const {
    if (!empty()) out.write(bytes_->data(), bytes_->size());
}

}  // namespace memo
