/*
 * A box object holding a shape kind, line width, line and fill colours and an opacity, saved as a
 * PRIM chunk; cloning and copying go through the shared box helpers.
 */
#pragma once

#include "memo/BoxObject.h"
#include "memo/ChunkValues.h"

namespace memo {

// A basic shape.
class PrimitiveObject : public BoxObject {
public:
    std::uint32_t TypeId() const override { return kPrimitive; }
    std::unique_ptr<MemoObject> Clone() const override { return clone_kind(*this); }
    bool CopyFrom(const MemoObject& source, bool include_rect) override {
        return copy_box(*this, source, include_rect);
    }
    int PanelId() const override { return 5; }
    void accept(ObjectVisitor& visitor) const override;

    // `shape` is written and read as this raw number in the TYPE sub-chunk, so these values are
    // what files hold.
    enum Shape : std::uint32_t { kRectangle = 0, kEllipse = 1, kRoundRect = 2, kCloseBrace = 3, kOpenBrace = 4 };

    std::uint32_t shape = kRectangle;
    std::int32_t width = 1;
    Color line_color = 0x00BFFF;
    Color fill_color = 0xB6ECFF;
    std::uint8_t opacity = 182;

protected:
    std::uint32_t chunk_tag() const override { return tags::PRIM; }
    void write_body(tarn::BaseOStream& payload) const override;
    SubChunk read_body(tarn::Chunk& sub) override;
};

}  // namespace memo
