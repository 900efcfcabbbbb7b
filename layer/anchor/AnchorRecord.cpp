/*
 * Builds an anchor from what the page reported under each point. point_of drops strings that are
 * not UTF-8 and cuts the rest to the format's bounds. anchor_of assembles the start, an optional
 * end and the frame, and returns the anchor only if its written form reads back.
 */
#include "layer/anchor/AnchorRecord.h"

#include "foundation/util/DisplayText.h"

namespace layer {

namespace {

// The first (or, with `from_end`, the last) `points` code points of well-formed UTF-8;
// empty for anything else.
std::string cut(const std::string& text, std::size_t points, bool from_end = false) {
    // Records where each code point begins, so cuts fall on character boundaries: for "abcd" and
    // 2, starts is {0,1,2,3}, giving "ab", or "cd" from the end.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        const std::size_t length = tarn::decode_utf8(text, pos, code);
        if (length == 0) return {};
        starts.push_back(pos);
        pos += length;
    }
    if (starts.size() <= points) return text;
    if (from_end) return text.substr(starts[starts.size() - points]);
    return text.substr(0, starts[points]);
}

memo::AnchorPoint point_of(const RecordedPoint& found, memo::Point point) {
    memo::AnchorPoint out;
    const std::string exact = cut(found.exact, memo::Anchor::kMaxExact);
    // A quote needs a character under the point and a non-empty valid exact text; the position
    // range is kept only when it is not reversed.
    if (found.text && !exact.empty()) {
        out.quote = memo::AnchorQuote{exact, cut(found.prefix, memo::Anchor::kMaxContext, true),
                                      cut(found.suffix, memo::Anchor::kMaxContext)};
        if (found.end >= found.start) out.position = {{found.start, found.end}};
    }
    if (found.css.size() <= memo::Anchor::kMaxCssBytes && memo::utf8_length(found.css)) out.css = found.css;
    out.has_offset = true;
    out.offset = found.offset;
    out.element = found.element;
    out.recorded = point;
    return out;
}

}  // namespace

std::optional<memo::Anchor> anchor_of(const std::vector<RecordedPoint>& found,
                                      const std::vector<memo::Point>& points, const std::string& frame) {
    // Every point needs its own found entry; no points, or a count mismatch, gives no anchor.
    if (points.empty() || found.size() != points.size()) return std::nullopt;
    memo::Anchor anchor;
    anchor.start = point_of(found[0], points[0]);
    if (!anchor.start.findable()) return std::nullopt;
    if (points.size() > 1) {
        memo::AnchorPoint end = point_of(found[1], points[1]);
        if (end.findable()) anchor.end = std::move(end);
    }
    if (frame.size() <= memo::Anchor::kMaxFrameBytes && memo::utf8_length(frame)) anchor.frame = frame;
    // What is written is what a reader accepts.
    if (!memo::Anchor::read(anchor.write())) return std::nullopt;
    return anchor;
}

}  // namespace layer
