#include "memo/StampObject.h"

#include "memo/ObjectVisitor.h"

namespace memo {

void StampObject::accept(ObjectVisitor& visitor) const { visitor.visit(*this); }

void StampObject::write_body(tarn::BaseOStream& payload) const {
    put_string_chunk(payload, tags::NAME, name);
    write_rect(payload);
}

bool StampObject::read_body(tarn::Chunk& sub) {
    if (sub.tag() == tags::NAME) tarn::read_string(sub.payload(), name);
    if (sub.tag() == tags::RECT) read_rect(sub.payload());
    return true;
}

}  // namespace memo
