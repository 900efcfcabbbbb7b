#pragma once

#include "memo/BoxObject.h"
#include "memo/LogFont.h"
#include "memo/ChunkValues.h"

namespace memo {

// Framed text; lines are separated by newlines. Lines beginning with an address scheme are
// links (followed by the annotation layer).
class TextBoxObject : public BoxObject {
public:
    std::uint32_t TypeId() const override { return kTextBox; }
    std::unique_ptr<MemoObject> Clone() const override { return clone_kind(*this); }
    bool CopyFrom(const MemoObject& source, bool include_rect) override {
        return copy_box(*this, source, include_rect);
    }
    int PanelId() const override { return 2; }
    void accept(ObjectVisitor& visitor) const override;

    enum Shape : std::int32_t { kRoundedBox = 0, kBalloon = 1 };

    std::string text;
    std::int32_t shape = kRoundedBox;
    LogFont font;
    Color text_color = 0;
    Color background_color = 0xC8FFC8;
    std::uint8_t opacity = 182;  // 0 paints no background

protected:
    std::uint32_t chunk_tag() const override { return tags::TBOX; }
    void write_body(tarn::BaseOStream& payload) const override;
    SubChunk read_body(tarn::Chunk& sub) override;
};

}  // namespace memo
