#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "memo/Anchor.h"
#include "memo/Geometry.h"

namespace layer {

// What the page found under one point of a new or moved object, to record as its anchor.
struct RecordedPoint {
    // A character was under (or beside) the point: the quote begins with it.
    bool text = false;
    std::string exact;  // UTF-8
    std::string prefix;
    std::string suffix;
    // The quote in the document's text, code points [start, end).
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The nearest element with a box, and its box (page pixels).
    std::string css;
    memo::AnchorBox element;
    // The point minus the character's box (or the element's, without text).
    memo::Point offset;
};

// A document's rendered text (UTF-8), numbered: a change of the text gives it another
// generation, a change of the layout another layout generation. Generation 0: none.
struct DocumentText {
    std::uint32_t text_generation = 0;
    std::uint32_t layout_generation = 0;
    std::string utf8;
};

// Boxes the layer asks the page for: of text ranges (code points of a text generation) and
// of elements (CSS paths).
struct BoxRequest {
    struct Range {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        bool lines = false;  // the range's line boxes too, not only its first character's
        bool operator==(const Range&) const = default;
    };
    std::vector<Range> ranges;
    std::vector<std::string> css;
};

// The page's answer, in page pixels; one entry per range and per path of the request.
struct BoxAnswer {
    // 0: the text changed since that generation; nothing else holds.
    std::uint32_t text_generation = 0;
    // The first character's box; empty when the page shows none.
    std::vector<memo::Rect> first;
    // The line boxes, top to bottom (asked ranges only).
    std::vector<std::vector<memo::Rect>> lines;
    // The element's box, or nullopt when no element matches.
    std::vector<std::optional<memo::Rect>> elements;
};

}  // namespace layer
