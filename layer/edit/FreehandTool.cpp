/*
 * Collects a stroke's points in a template while the left button drags, repainting only the
 * overlay strip around each new segment. On release, the template is copied into a new stroke
 * object, which is added with undo to the package of the document where the press began. Right
 * drags go to the base class's erasing, limited to strokes. end_stroke empties the template on
 * every release and on deactivation.
 */
#include "layer/edit/FreehandTool.h"

#include <algorithm>
#include <cmath>

#include "layer/edit/PageLayer.h"

namespace layer {

namespace {

memo::Rect inflated(memo::Rect r, std::int32_t dx, std::int32_t dy) {
    return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

}  // namespace

memo::Point FreehandTool::snap_to_direction(memo::Point anchor, memo::Point point) {
    static const double kHalf = std::sqrt(0.5);
    static const double kDirections[8][2] = {{1, 0},  {kHalf, kHalf},   {0, 1},  {-kHalf, kHalf},
                                             {-1, 0}, {-kHalf, -kHalf}, {0, -1}, {kHalf, -kHalf}};
    const double dx = static_cast<double>(point.x) - anchor.x;
    const double dy = static_cast<double>(point.y) - anchor.y;
    // A move of zero length has no direction, so the point stays on the anchor.
    if (dx == 0 && dy == 0) return anchor;
    // The most negative projection lies on the same line as the nearest direction.
    const double* best = kDirections[0];
    double best_dot = dx * best[0] + dy * best[1];
    for (const auto& u : kDirections) {
        const double dot = dx * u[0] + dy * u[1];
        if (dot < best_dot) {
            best_dot = dot;
            best = u;
        }
    }
    // A negative direction times a negative projection points back toward the pointer. For (3, 4)
    // from the anchor, the best direction is (-√½, -√½) with projection -4.95; that gives +3.5 on
    // each axis, truncated to (3, 3).
    return {anchor.x + static_cast<std::int32_t>(std::trunc(best[0] * best_dot)),
            anchor.y + static_cast<std::int32_t>(std::trunc(best[1] * best_dot))};
}

void FreehandTool::Activate() {
    services_.set_cursor(ToolCursor::Pen);
    if (PageLayer* page = layer()) page->Focus();
}

// Ending the stroke first drops an unfinished drag without creating an object. Then any right-drag
// erasing ends and the pen cursor returns.
void FreehandTool::Deactivate() {
    end_stroke();
    end_erasing(ToolCursor::Pen);
}

void FreehandTool::DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) {
    draw_lingering(cr, document, clip);
    // Only the document where the stroke began shows it, and a single point is not drawn, matching
    // the rule used on release.
    if (drawing_ && template_.points.size() > 1 && is_document_of(document, address_))
        feedback_.paint(cr, clip, document.PageOrigin(), template_);
}

bool FreehandTool::OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) {
    std::optional<Press> press = press_on_page(x, y, ToolCursor::Pen);
    // A press the tool leaves to the page returns true so the page receives it.
    if (!press) return true;
    template_.points.clear();
    // The width is clamped to 1..8, so an option width of 0 becomes 1 and 12 becomes 8.
    template_.width = std::clamp(options.width, 1, 8);
    template_.style = options.type;
    template_.color = options.color;
    template_.border_color = options.border_color;
    template_.arrow_start = options.arrow_start;
    template_.arrow_end = options.arrow_end;
    template_.points.push_back(press->page);
    drawing_ = true;
    anchor_ = last_ = press->page;
    // Shift is read once, at the press; pressing or releasing it during the drag changes nothing.
    shift_ = (flags & kShiftHeld) != 0;
    origin_ = press->origin;
    address_ = std::move(press->address);
    return false;
}

bool FreehandTool::OnMouseMove(std::uint32_t, std::int32_t x, std::int32_t y) {
    if (erase_moving(x, y)) return false;
    services_.set_cursor(ToolCursor::Pen);
    PageLayer* page = layer();
    if (!drawing_ || page == nullptr) return false;
    // The origin is read again on each move, so new points follow the press document's current
    // placement in the client area.
    origin_ = page_origin(address_, origin_);
    const memo::Point point{x - origin_.x, y - origin_.y};
    // The redraw margin grows with the width: width 6 gives 32 pixels on each side.
    const std::int32_t grow = 4 * template_.width + 8;
    std::vector<memo::Point>& points = template_.points;
    if (shift_) {
        const memo::Point snapped = snap_to_direction(anchor_, point);
        // A Shift stroke holds exactly two points, the anchor and the snapped end, and the end is
        // replaced on each move.
        if (points.size() == 1)
            points.push_back(snapped);
        else
            points.back() = snapped;
        // The old segment goes, the new one comes: both lie in the box of all points.
        const memo::Rect bounds = template_.GetBounds();
        const memo::Rect client{bounds.left + origin_.x, bounds.top + origin_.y, bounds.right + origin_.x,
                                bounds.bottom + origin_.y};
        // The vertical margin is 4 × width + 3, so width 6 gives 27 pixels vertically against 32
        // horizontally.
        page->RedrawFeedback(inflated(client, grow, 4 * template_.width + 3));
        last_ = snapped;
        return false;
    }
    points.push_back(point);
    // The +1 makes the right and bottom edges exclusive, so the segment's last pixel column and
    // row are covered.
    const memo::Rect client{std::min(last_.x, point.x) + origin_.x, std::min(last_.y, point.y) + origin_.y,
                            std::max(last_.x, point.x) + origin_.x + 1, std::max(last_.y, point.y) + origin_.y + 1};
    page->RedrawFeedback(inflated(client, grow, grow));
    last_ = point;
    return false;
}

bool FreehandTool::OnLButtonUp(std::uint32_t, std::int32_t, std::int32_t) {
    PageLayer* page = layer();
    // A plain click collected one point: no stroke.
    if (drawing_ && template_.points.size() > 1 && page != nullptr) {
        // Without a package for the press document, no stroke is added.
        if (memo::MemoPackage* package = package_at(address_)) {
            auto stroke = std::make_unique<memo::StrokeObject>(template_);
            stroke->set_id(memo::ObjectId());
            // linger receives the stroke before its ownership moves into the edits.
            linger(*stroke, address_);
            page->edits().AddObjectWithUndo(*package, std::move(stroke));
        }
    }
    // This runs on every release, so a plain click is cleared as well.
    end_stroke();
    return false;
}

void FreehandTool::end_stroke() {
    // Only a stroke that was being shown (two points or more) needs the overlay repainted.
    const bool shown = drawing_ && template_.points.size() > 1;
    template_.points.clear();
    drawing_ = false;
    address_.clear();
    if (PageLayer* page = layer(); shown && page != nullptr) page->RedrawFeedback();
}

bool FreehandTool::OnRButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    // A right press starts erasing, limited to stroke objects.
    begin_erasing(x, y, memo::kStroke);
    return false;
}

bool FreehandTool::OnRButtonUp(std::uint32_t, std::int32_t, std::int32_t) {
    end_erasing(ToolCursor::Pen);
    return false;
}

}  // namespace layer
