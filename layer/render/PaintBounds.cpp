#include "layer/render/PaintBounds.h"

#include <algorithm>

#include "memo/EffectObject.h"
#include "memo/ObjectVisitor.h"
#include "memo/PhotoObject.h"
#include "memo/PrimitiveObject.h"
#include "memo/StampObject.h"
#include "memo/StrokeObject.h"
#include "memo/TextBoxObject.h"

namespace layer {

namespace {

// The cross of a missing stamp is drawn with a pen 3 pixels wide over the rectangle's corners.
constexpr std::int64_t kStampCrossMargin = 2;

class BoundsVisitor : public memo::ObjectVisitor {
public:
    void visit(const memo::StrokeObject& s) override {
        if (s.points.empty()) return;
        Box points{s.points[0].x, s.points[0].y, s.points[0].x, s.points[0].y};
        for (const memo::Point& p : s.points) {
            points.left = std::min<std::int64_t>(points.left, p.x);
            points.top = std::min<std::int64_t>(points.top, p.y);
            points.right = std::max<std::int64_t>(points.right, p.x);
            points.bottom = std::max<std::int64_t>(points.bottom, p.y);
        }
        const std::int64_t w = clamp_line_width(s.width);
        // The stroke's own bounds (arrow wings reach 4w), then the drawing margin of w + 4,
        // which also holds the soft brush's rim of radius w + 2.
        const std::int64_t grow = ((s.arrow_start || s.arrow_end) ? 4 * w + 8 : w + 3) + w + 4;
        result = Box{points.left - grow, points.top - grow, points.right + 1 + grow, points.bottom + 1 + grow};
    }
    void visit(const memo::TextBoxObject& o) override { result = Box::from(o.rect()); }
    void visit(const memo::StampObject& o) override {
        Box r = Box::from(o.rect());
        result = r.empty() ? Box{} : r.inflate(kStampCrossMargin);
    }
    void visit(const memo::PhotoObject& o) override { result = Box::from(o.rect()); }
    void visit(const memo::PrimitiveObject& o) override { result = Box::from(o.rect()); }
    void visit(const memo::EffectObject& o) override { result = Box::from(o.rect()); }

    Box result;
};

}  // namespace

std::int32_t clamp_line_width(std::int32_t width) { return std::clamp(width, 1, kMaxLineWidth); }

Box paint_bounds(const memo::MemoObject& object) {
    BoundsVisitor visitor;
    object.accept(visitor);
    return visitor.result;
}

}  // namespace layer
