/*
 * Writes a shape's TYPE, RECT, BOLD and COLR sub-chunks and reads each of them back by its tag;
 * any other tag is answered as Unknown.
 */
#include "memo/PrimitiveObject.h"

#include "memo/ObjectVisitor.h"

namespace memo {

void PrimitiveObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

void PrimitiveObject::write_body(tarn::BaseOStream& payload) const {
    put_chunk(payload, tags::TYPE, shape);
    write_rect(payload);
    put_chunk(payload, tags::BOLD, width);
    put_chunk(payload, tags::COLR, line_color, fill_color, opacity);
}

MemoObject::SubChunk PrimitiveObject::read_body(tarn::Chunk& sub) {
    tarn::MemoryStream& in = sub.payload();
    switch (sub.tag()) {
    case tags::TYPE: in >> shape; break;
    case tags::RECT: read_rect(in); break;
    case tags::BOLD: in >> width; break;
    // COLR carries three values in one sub-chunk, read in the order `write_body` puts them.
    case tags::COLR: in >> line_color >> fill_color >> opacity; break;
    default: return SubChunk::Unknown;
    }
    return SubChunk::Taken;
}

}  // namespace memo
