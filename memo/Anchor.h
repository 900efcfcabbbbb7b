#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "memo/Geometry.h"

namespace memo {

// A quote of the page's rendered text (UTF-8): the exact words and some text before and
// after them, to find them again and tell repeated words apart.
struct AnchorQuote {
    std::string exact;
    std::string prefix;
    std::string suffix;
    bool operator==(const AnchorQuote&) const = default;
};

// An element's box at recording, in page pixels.
struct AnchorBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const AnchorBox&) const = default;
};

// Where one point of an object (a box's top-left, a stroke's first or last point) was on
// the page when it was recorded.
struct AnchorPoint {
    // The text at the point, beginning with the character under it ("AQUO").
    std::optional<AnchorQuote> quote;
    // The quote's code points in the document's rendered text, [start, end) ("APOS").
    std::optional<std::pair<std::uint32_t, std::uint32_t>> position;
    // CSS path of the nearest element with a box ("ACSS").
    std::string css;
    // "AOFF": the point minus the top-left corner of the quote's first character (of the
    // element when there is no quote), and the element's box at recording.
    bool has_offset = false;
    Point offset;
    AnchorBox element;
    // "APNT": the object's point when it was recorded. An older program moves an object
    // without touching its anchor; the recorded character is where the point was then
    // minus `offset`, wherever the object went since.
    std::optional<Point> recorded;

    // Something to look for: a quote or an element.
    bool findable() const { return (quote && !quote->exact.empty()) || !css.empty(); }
    bool operator==(const AnchorPoint&) const = default;
};

// The "ANCH" sub-chunk of an object: where the object sits in the page's text, so that it
// can be shown on the same words when the page lays out differently (another width, another
// text size, text inserted above). It describes the object, it never moves it: the object's
// stored geometry stays as the user left it.
//
//   ANCH  u32 version (1), then sub-chunks:
//         AQUO  string exact, string prefix, string suffix (UTF-8)
//         APOS  u32 start, u32 end
//         ACSS  string
//         AOFF  i32 dx, dy, left, top, width, height
//         APNT  i32 x, y
//         AEND  the same sub-chunks (but AEND and AFRM) for the stroke's last point
//         AFRM  string: the frame document's address
//
// Every value read is untrusted: `read` accepts only version 1 with strings of the bounds
// below, whole UTF-8, and a point that can be found. Plain value; any thread.
struct Anchor {
    static constexpr std::uint32_t kVersion = 1;
    // Code points: the exact quote, and each side of context.
    static constexpr std::size_t kMaxExact = 64;
    static constexpr std::size_t kMaxContext = 32;
    static constexpr std::size_t kMaxCssBytes = 2048;
    static constexpr std::size_t kMaxFrameBytes = 4096;
    // A payload larger than this is no anchor of ours.
    static constexpr std::size_t kMaxPayload = 16384;

    AnchorPoint start;
    // The stroke's last point, when it differs from the first ("AEND").
    std::optional<AnchorPoint> end;
    // The frame's address (UTF-8) when the object was drawn in a frame ("AFRM").
    std::string frame;

    // The payload of an "ANCH" chunk; nullopt for anything malformed, out of bounds or of
    // another version.
    static std::optional<Anchor> read(std::string_view payload);
    // The payload of an "ANCH" chunk.
    std::string write() const;

    bool operator==(const Anchor&) const = default;
};

// The number of code points of well-formed UTF-8; nullopt for anything else.
std::optional<std::size_t> utf8_length(std::string_view text);

}  // namespace memo
