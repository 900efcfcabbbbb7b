/*
 * Writes a text box as TEXT, rectangle, FONT, SHAP and COLR sub-chunks, and reads them back by
 * tag, so their order on reading does not matter; any other tag is returned as Unknown for the
 * caller to deal with.
 */
#include "memo/TextBoxObject.h"

#include "memo/ObjectVisitor.h"

namespace memo {

void TextBoxObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

void TextBoxObject::write_body(tarn::BaseOStream& payload) const {
    put_string_chunk(payload, tags::TEXT, text);
    write_rect(payload);
    // The font is written into a chunk of its own, which is then framed onto the body with its tag
    // and length.
    tarn::Chunk font_chunk(tags::FONT);
    font.write(font_chunk.payload());
    tarn::write_chunk(payload, font_chunk);
    put_chunk(payload, tags::SHAP, shape);
    put_chunk(payload, tags::COLR, text_color, background_color, opacity);
}

MemoObject::SubChunk TextBoxObject::read_body(tarn::Chunk& sub) {
    tarn::MemoryStream& in = sub.payload();
    switch (sub.tag()) {
    case tags::TEXT: tarn::read_string(in, text); break;
    case tags::RECT: read_rect(in); break;
    case tags::FONT: font.read(in); break;
    case tags::SHAP: in >> shape; break;
    case tags::COLR: in >> text_color >> background_color >> opacity; break;
    default: return SubChunk::Unknown;
    }
    return SubChunk::Taken;
}

}  // namespace memo
