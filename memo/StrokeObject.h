/*
 * A freehand stroke kept as its points with a width, style, colours and arrow flags. It is not a
 * box: it has its own hit test, movement and bounds, and it cannot be resized.
 */
#pragma once

#include <vector>

#include "memo/MemoObject.h"

namespace memo {

// A freehand line: the polyline through its points.
class StrokeObject : public MemoObject {
public:
    enum Style : std::uint32_t { kSolid = 0, kOutlined = 1 };

    std::uint32_t TypeId() const override { return kStroke; }
    std::unique_ptr<MemoObject> Clone() const override { return clone_kind(*this); }
    // The rectangle flag is ignored, since a stroke's extent comes only from its points.
    bool CopyFrom(const MemoObject& source, bool) override { return copy_same_kind(*this, source); }
    int PanelId() const override { return -1; }
    bool HitTest(Point p) const override;
    void MoveBy(std::int32_t dx, std::int32_t dy) override;
    // A stroke has no size of its own: only its time changes.
    void ResizeBy(std::int32_t dx, std::int32_t dy) override;
    bool IsResizable() const override { return false; }
    Rect GetBounds() const override;
    void accept(ObjectVisitor& visitor) const override;

    std::vector<Point> points;
    std::int32_t width = 1;
    // Written and read as the TYPE sub-chunk's raw number.
    std::uint32_t style = kSolid;
    bool arrow_start = false;
    bool arrow_end = false;
    Color color = 0;
    Color border_color = 0;

protected:
    std::uint32_t chunk_tag() const override;
    void write_body(tarn::BaseOStream& payload) const override;
    SubChunk read_body(tarn::Chunk& sub) override;
};

}  // namespace memo
