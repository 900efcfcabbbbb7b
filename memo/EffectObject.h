/*
 * A box object whose `operation` and `area` choose an effect and its shape, kept as raw i32 fields
 * and written under the EFFE tag.
 */
#pragma once

#include "memo/BoxObject.h"
#include "memo/ChunkValues.h"

namespace memo {

// An effect on the page pixels under its area.
class EffectObject : public BoxObject {
public:
    std::uint32_t TypeId() const override { return kEffect; }
    std::unique_ptr<MemoObject> Clone() const override { return clone_kind(*this); }
    bool CopyFrom(const MemoObject& source, bool include_rect) override {
        // With `include_rect` false, the effect takes the source's settings but keeps its own
        // position and size.
        return copy_box(*this, source, include_rect);
    }
    int PanelId() const override { return 6; }
    void accept(ObjectVisitor& visitor) const override;

    enum Operation : std::int32_t { kMosaic = 0, kLens = 1, kBlur = 2, kNegative = 3 };
    enum Area : std::int32_t { kRectArea = 0, kEllipseArea = 1, kRoundedArea = 2 };

    // Plain i32 fields rather than the enum types, so a value read from a file outside the listed
    // ones is kept as it is.
    std::int32_t operation = kMosaic;
    std::int32_t area = kRectArea;

protected:
    std::uint32_t chunk_tag() const override { return tags::EFFE; }
    void write_body(tarn::BaseOStream& payload) const override;
    SubChunk read_body(tarn::Chunk& sub) override;
};

}  // namespace memo
