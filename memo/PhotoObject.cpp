#include "memo/PhotoObject.h"

#include "memo/MemoPackage.h"
#include "memo/ObjectVisitor.h"

namespace memo {

void PhotoObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

const tarn::RasterImage* PhotoObject::pixels() const {
    if (package() != nullptr) return picture.decoded(package()->decode_budget);
    std::uint64_t budget = MemoPackage::kDecodeBudget;
    return picture.decoded(budget);
}

void PhotoObject::write_body(tarn::BaseOStream& payload) const {
    // The bytes go out as they came in. An empty picture has no encoded form; leaving the
    // sub-chunk out reads back as the same empty picture.
    if (!picture.empty()) {
        tarn::Chunk encoded(picture.format() == Picture::Format::Jpeg ? tags::IMAG : tags::PNGI);
        encoded.payload().write(picture.bytes().data(), picture.bytes().size());
        tarn::write_chunk(payload, encoded);
    }
    write_rect(payload);
}

MemoObject::SubChunk PhotoObject::read_body(tarn::Chunk& sub) {
    switch (sub.tag()) {
    case tags::PNGI: picture = Picture(Picture::Format::Png, std::string(sub.payload().bytes())); break;
    case tags::IMAG: picture = Picture(Picture::Format::Jpeg, std::string(sub.payload().bytes())); break;
    case tags::RECT: read_rect(sub.payload()); break;
    default: return SubChunk::Unknown;
    }
    return SubChunk::Taken;
}

}  // namespace memo
