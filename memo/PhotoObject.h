#pragma once

#include "memo/BoxObject.h"
#include "memo/ChunkValues.h"
#include "memo/Picture.h"

namespace memo {

// A pasted or inserted picture, kept as the PNG or JPEG bytes it came in.
class PhotoObject : public BoxObject {
public:
    std::uint32_t TypeId() const override { return kPhoto; }
    std::unique_ptr<MemoObject> Clone() const override { return clone_kind(*this); }
    bool CopyFrom(const MemoObject& source, bool include_rect) override {
        return copy_box(*this, source, include_rect);
    }
    int PanelId() const override { return -1; }
    void accept(ObjectVisitor& visitor) const override;

    // The pixels to draw, decoded on first use within the package's decoding budget; null
    // when they do not decode or do not fit it. User-interface thread only.
    const tarn::RasterImage* pixels() const;

    Picture picture;

protected:
    std::uint32_t chunk_tag() const override { return tags::PHOT; }
    void write_body(tarn::BaseOStream& payload) const override;
    SubChunk read_body(tarn::Chunk& sub) override;
};

}  // namespace memo
