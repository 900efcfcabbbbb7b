#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layer/anchor/AnchorText.h"
#include "memo/Anchor.h"

namespace layer {

// An anchor point's quote in code points, with where it was recorded.
struct Quote {
    std::u32string exact;
    std::u32string prefix;
    std::u32string suffix;
    std::optional<std::uint32_t> hint;

    static Quote of(const memo::AnchorPoint& point);
};

// Where an anchor point was found in a document's text, and how.
struct TextMatch {
    enum class Method : std::uint8_t {
        Position,     // the recorded position still holds the quote
        Exact,        // the quote, found elsewhere (its context picks among repeats)
        Approximate,  // text like the quote, scored for quote, context and position
        Element,      // no text: the recorded element
        Lost,
    };
    Method method = Method::Lost;
    // The text found, [start, end) in code points (Position, Exact, Approximate).
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // 1 for the quote itself; the combined score of an approximate match.
    double score = 0;
    bool operator==(const TextMatch&) const = default;
};

// Quotes shorter than this, where the text repeats them in the same context, are not
// trusted: the element is used instead ("Reply" in a list of comments).
inline constexpr std::size_t kMinTrustedQuote = 8;
// An approximate match has at most this share of the quote edited ...
inline constexpr double kMinQuoteSimilarity = 0.75;
// ... and at least this combined score (quote 0.6, prefix 0.15, suffix 0.15, position 0.1).
inline constexpr double kMinApproximateScore = 0.6;

// Every start of `quote` in the text, ascending; at most `limit`.
std::vector<std::uint32_t> find_exact(const AnchorText& text, std::u32string_view quote, std::size_t limit);
// The best exact place of the quote by its context and position; nullopt when it does not
// occur. `ambiguous` tells whether the quote is short and its best places cannot be told
// apart but by their distance to the recorded position.
std::optional<TextMatch> find_exact_match(const AnchorText& text, const Quote& quote,
                                          bool* ambiguous = nullptr);
// The best place of text like the quote, or nullopt below the thresholds above or for a
// quote shorter than kMinTrustedQuote.
std::optional<TextMatch> find_approximate_match(const AnchorText& text, const Quote& quote);
// The similarity of `pattern` to the text it best matches inside `window` (free start and
// end): 1 - edit distance / pattern length; 1 for an empty pattern.
double similarity_within(std::u32string_view pattern, std::u32string_view window);

// Finds an anchor point: the recorded position when its text is the quote, else the quote
// with its context (exactly, then approximately), else its element, else Lost. The text
// matching runs here; elements are found by the page.
TextMatch find_anchor(const AnchorText& text, const memo::AnchorPoint& point);

}  // namespace layer
