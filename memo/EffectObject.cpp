/*
 * Serializes an effect's area, operation and rectangle as SHAP, OPER and RECT sub-chunks.
 * `read_body` takes one sub-chunk per call and reports any other tag as Unknown to its caller.
 */
#include "memo/EffectObject.h"

#include "memo/ObjectVisitor.h"

namespace memo {

void EffectObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

void EffectObject::write_body(tarn::BaseOStream& payload) const {
    put_chunk(payload, tags::SHAP, area);
    put_chunk(payload, tags::OPER, operation);
    write_rect(payload);
}

MemoObject::SubChunk EffectObject::read_body(tarn::Chunk& sub) {
    tarn::MemoryStream& in = sub.payload();
    switch (sub.tag()) {
    // The values are read as stored, without checking them against the enums.
    case tags::SHAP: in >> area; break;
    case tags::OPER: in >> operation; break;
    case tags::RECT: read_rect(in); break;
    default: return SubChunk::Unknown;
    }
    return SubChunk::Taken;
}

}  // namespace memo
