/*
 * Saves a stamp as its name in a NAME string chunk followed by its rectangle, and reads those two
 * sub-chunks back by tag; other tags come back Unknown.
 */
#include "memo/StampObject.h"

#include "memo/ObjectVisitor.h"

namespace memo {

void StampObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

void StampObject::write_body(tarn::BaseOStream& payload) const {
    put_string_chunk(payload, tags::NAME, name);
    write_rect(payload);
}

MemoObject::SubChunk StampObject::read_body(tarn::Chunk& sub) {
    switch (sub.tag()) {
    case tags::NAME: tarn::read_string(sub.payload(), name); break;
    case tags::RECT: read_rect(sub.payload()); break;
    default: return SubChunk::Unknown;
    }
    return SubChunk::Taken;
}

}  // namespace memo
