/*
 * Works out where an anchored object is shown now and builds the copies that are shown.
 * anchor_points picks the object's recorded points. displacement compares each recorded point with
 * the page's current box. place_object turns the start and end offsets into Lost, Placed, Reflowed
 * or Followed. placed_copies clones the object moved by the offset, or makes one stroke per line
 * piece.
 */
#include "layer/anchor/ObjectPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace layer {

namespace {

// A line height for pages whose character box says nothing (an element anchor).
constexpr std::int32_t kDefaultLineHeight = 16;

const memo::StrokeObject* as_stroke(const memo::MemoObject& object) {
    return object.TypeId() == memo::kStroke ? static_cast<const memo::StrokeObject*>(&object) : nullptr;
}

bool is_text(TextMatch::Method method) {
    return method == TextMatch::Method::Position || method == TextMatch::Method::Exact ||
           method == TextMatch::Method::Approximate;
}

// Boxes come from the page and points from files: a displacement past this is none a
// layout makes, and is kept from overflowing what it is added to.
constexpr std::int64_t kMaxDisplacement = std::int64_t{1} << 24;

// Subtracts in 64 bits before clamping, so INT32_MAX minus -1 gives 2^24 instead of wrapping.
memo::Point minus(memo::Point a, memo::Point b) {
    auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kMaxDisplacement, kMaxDisplacement));
    };
    return {fit(std::int64_t{a.x} - b.x), fit(std::int64_t{a.y} - b.y)};
}

// Sums are clamped to the int32 range, not to the displacement bound, since the result is a page
// point.
memo::Point plus(memo::Point a, memo::Point b) {
    auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {fit(std::int64_t{a.x} + b.x), fit(std::int64_t{a.y} + b.y)};
}

}  // namespace

std::vector<memo::Point> anchor_points(const memo::MemoObject& object) {
    if (!object.known_kind()) return {};
    if (const memo::StrokeObject* stroke = as_stroke(object)) {
        if (stroke->points.empty()) return {};
        // A one-point stroke, or a closed one whose first and last points are equal, records a
        // single point.
        if (stroke->points.size() == 1 || stroke->points.front() == stroke->points.back())
            return {stroke->points.front()};
        return {stroke->points.front(), stroke->points.back()};
    }
    const memo::Rect bounds = object.GetBounds();
    return {{bounds.left, bounds.top}};
}

std::optional<memo::Point> displacement(const memo::AnchorPoint& point, memo::Point object_point,
                                        const PointFix& now) {
    if (!now.found()) return std::nullopt;
    const memo::Point box{now.box.left, now.box.top};
    // For an element match, the displacement is how far the element's box moved; without a
    // recorded offset there is nothing to compare, so the place is unknown.
    if (now.method == TextMatch::Method::Element) {
        if (!point.has_offset) return std::nullopt;
        return minus(box, {point.element.left, point.element.top});
    }
    // For a text match, the recorded box is the recorded point minus its offset: point (120,40)
    // with offset (20,5) gives (100,35), and a box now at (100,85) gives a displacement of (0,50).
    const memo::Point recorded_point = point.recorded.value_or(object_point);
    const memo::Point recorded_box = minus(recorded_point, point.has_offset ? point.offset : memo::Point{});
    return minus(box, recorded_box);
}

bool is_underline_like(const memo::StrokeObject& stroke, std::int32_t line_height) {
    if (stroke.points.size() < 2) return false;
    // path sums horizontal moves only, so a stroke that goes out and back has a path twice its
    // width.
    std::int64_t left = stroke.points[0].x, right = left, top = stroke.points[0].y, bottom = top, path = 0;
    for (std::size_t i = 0; i < stroke.points.size(); ++i) {
        const memo::Point& p = stroke.points[i];
        left = std::min<std::int64_t>(left, p.x);
        right = std::max<std::int64_t>(right, p.x);
        top = std::min<std::int64_t>(top, p.y);
        bottom = std::max<std::int64_t>(bottom, p.y);
        if (i > 0) path += std::llabs(std::int64_t{p.x} - stroke.points[i - 1].x);
    }
    const std::int64_t across = right - left;
    const std::int64_t high = bottom - top;
    // Example: a stroke 10 high and 100 across, with line height 8 and width 6, passes height (10
    // ≤ 12) and length (100 ≥ 20), and passes direction when its path is at most 150.
    const std::int64_t allowed = std::max<std::int64_t>(line_height, 2 * std::int64_t{stroke.width});
    // Low, long, and going one way (a scribble back and forth over a word is no underline).
    return high <= allowed && across >= 2 * std::max<std::int64_t>(high, 1) && 2 * path <= 3 * across;
}

std::vector<std::vector<memo::Point>> follow_lines(memo::Point start, memo::Point end,
                                                   const std::vector<memo::Rect>& lines) {
    std::vector<std::vector<memo::Point>> pieces;
    if (lines.empty()) return pieces;
    // Each piece keeps start's height above the first line's top; a line whose span would be empty
    // or reversed gives no piece.
    const std::int32_t height = start.y - lines.front().top;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const memo::Rect& line = lines[i];
        const std::int32_t y = line.top + height;
        const std::int32_t from = i == 0 ? start.x : line.left;
        const std::int32_t to = i + 1 == lines.size() ? end.x : line.right;
        if (to > from) pieces.push_back({{from, y}, {to, y}});
    }
    return pieces;
}

ObjectPlacement place_object(const memo::MemoObject& object, const memo::Anchor& anchor,
                             const PointFix& start, const std::optional<PointFix>& end,
                             const std::vector<memo::Rect>& lines) {
    ObjectPlacement placement;
    const std::vector<memo::Point> points = anchor_points(object);
    const std::optional<memo::Point> moved =
        points.empty() ? std::nullopt : displacement(anchor.start, points[0], start);
    if (!moved) {
        placement.state = ObjectPlacement::State::Lost;
        return placement;
    }
    placement.offset = placement.end_offset = *moved;
    const memo::StrokeObject* stroke = as_stroke(object);
    // Only a stroke with two points and an end that is both recorded and found goes on; anything
    // else stays Placed by the start's offset.
    if (stroke == nullptr || points.size() < 2 || !anchor.end || !end) return placement;
    const std::optional<memo::Point> end_moved = displacement(*anchor.end, points[1], *end);
    if (!end_moved) return placement;
    placement.end_offset = *end_moved;
    // The two ends moved apart by more than a line: the text between them wrapped anew.
    const std::int32_t line_height =
        is_text(start.method) ? std::max(start.box.bottom - start.box.top, 8) : kDefaultLineHeight;
    // A text match uses the start character's height, at least 8, and an element match uses 16;
    // offsets (0,0) and (0,20) with a 16-pixel line count as apart.
    const double dx = end_moved->x - moved->x;
    const double dy = end_moved->y - moved->y;
    if (std::hypot(dx, dy) <= line_height) return placement;
    if (is_text(start.method) && is_text(end->method) && is_underline_like(*stroke, line_height) &&
        !lines.empty()) {
        placement.pieces = follow_lines(plus(points[0], *moved), plus(points[1], *end_moved), lines);
        if (!placement.pieces.empty()) {
            placement.state = ObjectPlacement::State::Followed;
            return placement;
        }
    }
    // Ends that moved apart but cannot follow lines, or that gave no piece, are drawn rigidly by
    // the start's offset.
    placement.state = ObjectPlacement::State::Reflowed;
    return placement;
}

memo::ObjectId piece_id(const memo::ObjectId& id, std::size_t piece) {
    if (piece == 0) return id;
    // Never the null id, never the object's own; the pieces live only in the shown copy.
    const auto salt = static_cast<std::uint32_t>(0x9E3779B9u * piece);
    // Word 2 is changed by a fixed pattern and word 3 by a salt that differs for each piece, so
    // pieces of one object get distinct ids; a null result falls back to an id holding only the
    // piece number.
    memo::ObjectId derived(id.word(0), id.word(1), id.word(2) ^ 0x50494543u, id.word(3) ^ salt);
    return derived.is_null() ? memo::ObjectId(0, 0, 0, static_cast<std::uint32_t>(piece)) : derived;
}

std::vector<std::unique_ptr<memo::MemoObject>> placed_copies(const memo::MemoObject& object,
                                                             const ObjectPlacement& placement) {
    std::vector<std::unique_ptr<memo::MemoObject>> copies;
    const memo::StrokeObject* stroke = as_stroke(object);
    if (!placement.pieces.empty() && stroke != nullptr) {
        for (std::size_t i = 0; i < placement.pieces.size(); ++i) {
            auto piece = std::make_unique<memo::StrokeObject>(*stroke);
            // Each piece is a copy of the stroke, cut loose from its package, with its points
            // replaced; only the first keeps a start arrow and only the last an end arrow.
            piece->set_package(nullptr);
            piece->points = placement.pieces[i];
            piece->arrow_start = stroke->arrow_start && i == 0;
            piece->arrow_end = stroke->arrow_end && i + 1 == placement.pieces.size();
            piece->set_id(piece_id(object.id(), i));
            copies.push_back(std::move(piece));
        }
        return copies;
    }
    std::unique_ptr<memo::MemoObject> copy = object.Clone();
    // The time is saved around MoveBy and put back, so the moved copy keeps the object's time.
    if (placement.offset != memo::Point{}) {
        const memo::Time time = copy->time();
        copy->MoveBy(placement.offset.x, placement.offset.y);
        copy->set_time(time);
    }
    copies.push_back(std::move(copy));
    return copies;
}

}  // namespace layer
