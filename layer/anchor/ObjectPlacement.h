#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "layer/anchor/QuoteSearch.h"
#include "memo/Anchor.h"
#include "memo/MemoObject.h"
#include "memo/StrokeObject.h"

namespace layer {

// What the page answered for one anchor point: how it was found and the box, in page
// pixels, of the character the quote begins with (of the element for Element). An empty
// box: the page shows nothing there (hidden text, a missing element).
struct PointFix {
    TextMatch::Method method = TextMatch::Method::Lost;
    memo::Rect box;

    bool found() const { return method != TextMatch::Method::Lost && box.bottom > box.top; }
};

// Where an anchored object is shown in the page as laid out now. The stored geometry never
// changes for it: this is applied to a copy, for drawing, hit tests, outlines and export.
struct ObjectPlacement {
    enum class State : std::uint8_t {
        Placed,    // moved rigidly with its anchor (by nothing, when the page did not move)
        Reflowed,  // its two ends moved apart (the text wrapped anew): rigid, with a frame
        Followed,  // an underline whose text wrapped anew: drawn along the text's lines
        Lost,      // not found: at the stored pixels, with a badge
    };
    State state = State::Placed;
    // The displacement of the object (of its first point) and of its last point.
    memo::Point offset;
    memo::Point end_offset;
    // Followed: the stroke drawn along each line, top to bottom.
    std::vector<std::vector<memo::Point>> pieces;

    bool moves() const { return offset != memo::Point{} || !pieces.empty(); }
    bool operator==(const ObjectPlacement&) const = default;
};

// The points of an object that anchors record: a box's top-left, a stroke's first and last
// point (one when they are the same). None for other kinds.
std::vector<memo::Point> anchor_points(const memo::MemoObject& object);

// How far one anchor point's character (or element) moved since it was recorded; nullopt
// when its place is not known. `object_point` is the object's point now, used when the
// anchor does not say where the point was recorded.
std::optional<memo::Point> displacement(const memo::AnchorPoint& point, memo::Point object_point,
                                        const PointFix& now);

// Whether a stroke runs along a line of text (an underline or a marker over the words): low
// against the line height, long, and going one way.
bool is_underline_like(const memo::StrokeObject& stroke, std::int32_t line_height);

// An underline from `start` to `end` (page points, where its ends land now) drawn along the
// text's `lines` (top to bottom): one straight piece per line at the height `start` has on the
// first one.
std::vector<std::vector<memo::Point>> follow_lines(memo::Point start, memo::Point end,
                                                   const std::vector<memo::Rect>& lines);

// The placement of an object by its anchor: `start` and `end` are what the page found for
// its points, `lines` the line boxes of the text from the first point's character to the
// last one's (strokes).
ObjectPlacement place_object(const memo::MemoObject& object, const memo::Anchor& anchor,
                             const PointFix& start, const std::optional<PointFix>& end,
                             const std::vector<memo::Rect>& lines);

// The object as shown: a copy moved by the placement, or one stroke per piece. The first
// copy keeps the object's id; further pieces get ids derived from it (`piece_id`).
std::vector<std::unique_ptr<memo::MemoObject>> placed_copies(const memo::MemoObject& object,
                                                             const ObjectPlacement& placement);
memo::ObjectId piece_id(const memo::ObjectId& id, std::size_t piece);

}  // namespace layer
