/*
 * A box object whose only content is a stamp name, saved as a STAM chunk; it clones and copies
 * through the shared box helpers.
 */
#pragma once

#include "memo/BoxObject.h"
#include "memo/ChunkValues.h"

namespace memo {

// A named picture from the stamp folder, stretched over its rectangle.
class StampObject : public BoxObject {
public:
    std::uint32_t TypeId() const override { return kStamp; }
    std::unique_ptr<MemoObject> Clone() const override { return clone_kind(*this); }
    bool CopyFrom(const MemoObject& source, bool include_rect) override {
        return copy_box(*this, source, include_rect);
    }
    int PanelId() const override { return 1; }
    void accept(ObjectVisitor& visitor) const override;

    std::string name;

protected:
    std::uint32_t chunk_tag() const override { return tags::STAM; }
    void write_body(tarn::BaseOStream& payload) const override;
    SubChunk read_body(tarn::Chunk& sub) override;
};

}  // namespace memo
