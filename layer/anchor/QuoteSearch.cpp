#include "layer/anchor/QuoteSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace layer {

namespace {

// Candidates of one gram beyond this many are not verified one by one (a quote made of
// the most common grams of the page is found through its rarer ones, or approximately).
constexpr std::size_t kMaxVerified = 20000;
// Approximate search votes with the rarest grams of the quote (at least kMinVotingGrams of
// them, at most kVotingGrams, while their places stay within kMaxVotes), and skips grams
// this common.
constexpr std::size_t kVotingGrams = 16;
constexpr std::size_t kMinVotingGrams = 3;
constexpr std::size_t kMaxVotes = 2048;
constexpr std::size_t kMaxGramHits = 4096;
// Votes for starts this close together count for one place (insertions and deletions
// shift the diagonal a little).
constexpr std::int64_t kVoteWindow = 8;
constexpr std::size_t kCandidates = 16;

struct Alignment {
    std::size_t distance = 0;
    std::size_t start = 0;  // in the window
    std::size_t end = 0;
};

// The pattern against the best substring of the window (free start and end), by edit
// distance; ties go to the earliest end. Past `limit` edits it gives up: a distance above
// the limit (its value then says nothing more).
Alignment align(std::u32string_view pattern, std::u32string_view window,
                std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    const std::size_t m = pattern.size();
    const std::size_t w = window.size();
    // Rows of the table, kept for the next call on this thread (matching runs many).
    thread_local std::vector<std::size_t> cost, next, from, next_from;
    cost.assign(w + 1, 0);
    next.assign(w + 1, 0);
    from.resize(w + 1);
    next_from.assign(w + 1, 0);
    for (std::size_t j = 0; j <= w; ++j) from[j] = j;
    for (std::size_t i = 1; i <= m; ++i) {
        next[0] = i;
        next_from[0] = 0;
        std::size_t row_best = next[0];
        for (std::size_t j = 1; j <= w; ++j) {
            std::size_t best = cost[j - 1] + (pattern[i - 1] == window[j - 1] ? 0 : 1);
            std::size_t start = from[j - 1];
            if (cost[j] + 1 < best) {
                best = cost[j] + 1;
                start = from[j];
            }
            if (next[j - 1] + 1 < best) {
                best = next[j - 1] + 1;
                start = next_from[j - 1];
            }
            next[j] = best;
            next_from[j] = start;
            row_best = std::min(row_best, best);
        }
        cost.swap(next);
        from.swap(next_from);
        // Costs never fall from one row to the next: this row's best bounds the answer.
        if (row_best > limit) return Alignment{row_best, 0, 0};
    }
    Alignment best{m, 0, 0};
    for (std::size_t j = 0; j <= w; ++j)
        if (cost[j] < best.distance || j == 0) best = {cost[j], from[j], j};
    return best;
}

std::u32string_view slice(const std::u32string& text, std::int64_t from, std::int64_t to) {
    const std::int64_t n = static_cast<std::int64_t>(text.size());
    from = std::clamp<std::int64_t>(from, 0, n);
    to = std::clamp<std::int64_t>(to, from, n);
    return std::u32string_view(text).substr(static_cast<std::size_t>(from),
                                            static_cast<std::size_t>(to - from));
}

double position_score(const Quote& quote, std::uint32_t start) {
    if (!quote.hint) return 0.5;
    const double distance = std::fabs(static_cast<double>(start) - static_cast<double>(*quote.hint));
    return 1.0 / (1.0 + distance / 1000.0);
}

// How well the text around [start, end) agrees with the quote's context.
double context_score(const AnchorText& text, const Quote& quote, std::uint32_t start, std::uint32_t end,
                     double* prefix_out = nullptr, double* suffix_out = nullptr) {
    const std::int64_t p = static_cast<std::int64_t>(quote.prefix.size());
    const std::int64_t s = static_cast<std::int64_t>(quote.suffix.size());
    const double prefix = similarity_within(quote.prefix, slice(text.text(), start - p - 4, start));
    const double suffix = similarity_within(quote.suffix, slice(text.text(), end, end + s + 4));
    if (prefix_out != nullptr) *prefix_out = prefix;
    if (suffix_out != nullptr) *suffix_out = suffix;
    return prefix + suffix;
}

}  // namespace

Quote Quote::of(const memo::AnchorPoint& point) {
    Quote quote;
    if (point.quote) {
        quote.exact = AnchorText::decode(point.quote->exact);
        quote.prefix = AnchorText::decode(point.quote->prefix);
        quote.suffix = AnchorText::decode(point.quote->suffix);
    }
    if (point.position) quote.hint = point.position->first;
    return quote;
}

double similarity_within(std::u32string_view pattern, std::u32string_view window) {
    if (pattern.empty()) return 1.0;
    const Alignment a = align(pattern, window);
    return 1.0 - static_cast<double>(a.distance) / static_cast<double>(pattern.size());
}

std::vector<std::uint32_t> find_exact(const AnchorText& text, std::u32string_view quote, std::size_t limit) {
    std::vector<std::uint32_t> found;
    const std::u32string& all = text.text();
    if (quote.empty() || quote.size() > all.size()) return found;
    if (quote.size() < 3) {
        for (std::size_t at = all.find(quote); at != std::u32string::npos && found.size() < limit;
             at = all.find(quote, at + 1))
            found.push_back(static_cast<std::uint32_t>(at));
        return found;
    }
    // Through the quote's rarest gram: each of its places is a start to verify.
    std::size_t rarest = 0;
    std::span<const std::uint32_t> places;
    for (std::size_t i = 0; i + 2 < quote.size(); ++i) {
        const std::span<const std::uint32_t> here = text.occurrences(quote[i], quote[i + 1], quote[i + 2]);
        if (here.empty()) return found;
        if (i == 0 || here.size() < places.size()) {
            places = here;
            rarest = i;
        }
    }
    std::size_t verified = 0;
    for (std::uint32_t place : places) {
        if (found.size() >= limit || ++verified > kMaxVerified) break;
        if (place < rarest) continue;
        const std::size_t start = place - rarest;
        if (all.compare(start, quote.size(), quote) == 0) found.push_back(static_cast<std::uint32_t>(start));
    }
    return found;
}

std::optional<TextMatch> find_exact_match(const AnchorText& text, const Quote& quote, bool* ambiguous) {
    if (ambiguous != nullptr) *ambiguous = false;
    const std::vector<std::uint32_t> starts = find_exact(text, quote.exact, 256);
    if (starts.empty()) return std::nullopt;
    const auto length = static_cast<std::uint32_t>(quote.exact.size());
    if (starts.size() == 1) return TextMatch{TextMatch::Method::Exact, starts[0], starts[0] + length, 1.0};
    // Repeats: the context decides, then the recorded position.
    double best = -1, second = -1;
    std::uint32_t best_start = 0;
    for (std::uint32_t start : starts) {
        const double context = context_score(text, quote, start, start + length);
        const double score = context + 0.1 * position_score(quote, start);
        if (score > best) {
            second = std::max(second, best);
            best = score;
            best_start = start;
        } else {
            second = std::max(second, score);
        }
    }
    if (ambiguous != nullptr) *ambiguous = quote.exact.size() < kMinTrustedQuote && best - second < 0.1;
    return TextMatch{TextMatch::Method::Exact, best_start, best_start + length, 1.0};
}

std::optional<TextMatch> find_approximate_match(const AnchorText& text, const Quote& quote) {
    const std::u32string& all = text.text();
    const std::size_t m = quote.exact.size();
    if (m < kMinTrustedQuote || all.size() < 3) return std::nullopt;

    // Votes for where the quote starts, from its rarest grams that the text holds.
    struct Gram {
        std::size_t offset;
        std::span<const std::uint32_t> places;
    };
    std::vector<Gram> grams;
    for (std::size_t i = 0; i + 2 < m; ++i) {
        const std::span<const std::uint32_t> places =
            text.occurrences(quote.exact[i], quote.exact[i + 1], quote.exact[i + 2]);
        if (!places.empty() && places.size() <= kMaxGramHits) grams.push_back({i, places});
    }
    std::sort(grams.begin(), grams.end(),
              [](const Gram& a, const Gram& b) { return a.places.size() < b.places.size(); });
    std::vector<std::int64_t> votes;
    for (std::size_t g = 0; g < grams.size() && g < kVotingGrams; ++g) {
        if (g >= kMinVotingGrams && votes.size() + grams[g].places.size() > kMaxVotes) break;
        for (std::uint32_t place : grams[g].places)
            votes.push_back(std::int64_t{place} - static_cast<std::int64_t>(grams[g].offset));
    }
    std::sort(votes.begin(), votes.end());
    struct Place {
        std::size_t count;
        std::int64_t start;
    };
    std::vector<Place> places;
    for (std::size_t i = 0; i < votes.size();) {
        std::size_t j = i;
        while (j < votes.size() && votes[j] - votes[i] <= kVoteWindow) ++j;
        places.push_back({j - i, votes[i + (j - i) / 2]});
        i = j;
    }
    std::partial_sort(places.begin(),
                      places.begin() + static_cast<std::ptrdiff_t>(std::min(kCandidates, places.size())),
                      places.end(), [](const Place& a, const Place& b) { return a.count > b.count; });
    if (places.size() > kCandidates) places.resize(kCandidates);
    if (quote.hint && *quote.hint < all.size()) places.push_back({0, *quote.hint});

    std::optional<TextMatch> best;
    const std::int64_t slack = static_cast<std::int64_t>(m / 2 + 4);
    std::vector<std::int64_t> aligned;
    for (const Place& place : places) {
        // A window mostly inside one already aligned holds no better match.
        if (std::any_of(aligned.begin(), aligned.end(),
                        [&](std::int64_t done) { return std::llabs(done - place.start) <= slack / 2; }))
            continue;
        aligned.push_back(place.start);
        const std::int64_t from = std::max<std::int64_t>(0, place.start - slack);
        const std::u32string_view window =
            slice(all, from, place.start + static_cast<std::int64_t>(m) + slack);
        // More edits than a similar enough quote has: the alignment may stop early.
        const auto limit = static_cast<std::size_t>(static_cast<double>(m) * (1.0 - kMinQuoteSimilarity));
        const Alignment a = align(quote.exact, window, limit);
        const double quote_similarity = 1.0 - static_cast<double>(a.distance) / static_cast<double>(m);
        if (quote_similarity < kMinQuoteSimilarity) continue;
        const auto start = static_cast<std::uint32_t>(from + static_cast<std::int64_t>(a.start));
        const auto end = static_cast<std::uint32_t>(from + static_cast<std::int64_t>(a.end));
        double prefix = 0, suffix = 0;
        context_score(text, quote, start, end, &prefix, &suffix);
        const double score =
            0.6 * quote_similarity + 0.15 * prefix + 0.15 * suffix + 0.1 * position_score(quote, start);
        if (score >= kMinApproximateScore && (!best || score > best->score))
            best = TextMatch{TextMatch::Method::Approximate, start, end, score};
    }
    return best;
}

TextMatch find_anchor(const AnchorText& text, const memo::AnchorPoint& point) {
    const Quote quote = Quote::of(point);
    if (!quote.exact.empty()) {
        if (point.position) {
            const auto [start, end] = *point.position;
            if (end <= text.size() && end - start == quote.exact.size() &&
                text.text().compare(start, end - start, quote.exact) == 0)
                return TextMatch{TextMatch::Method::Position, start, end, 1.0};
        }
        bool ambiguous = false;
        if (std::optional<TextMatch> exact = find_exact_match(text, quote, &ambiguous)) {
            // A short quote repeated in the same context: its element says more, when known.
            if (!ambiguous || point.css.empty()) return *exact;
            return TextMatch{TextMatch::Method::Element, 0, 0, 0};
        }
        if (std::optional<TextMatch> near = find_approximate_match(text, quote)) return *near;
    }
    if (!point.css.empty()) return TextMatch{TextMatch::Method::Element, 0, 0, 0};
    return TextMatch{};
}

}  // namespace layer
