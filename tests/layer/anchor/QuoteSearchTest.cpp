// Finding an anchor point's quote again in a document's text: by its recorded position,
// exactly, approximately with a score, or not (its element, or lost).
#include <gtest/gtest.h>

#include "layer/anchor/QuoteSearch.h"

using layer::AnchorText;
using layer::TextMatch;
using Method = layer::TextMatch::Method;

namespace {

// Converts UTF-8 to the code points that `AnchorText` indexes, so every offset below counts
// characters, not bytes.
std::u32string u32(std::string_view utf8) { return AnchorText::decode(utf8); }

// An article of sentences of words picked by a fixed random sequence: every sentence differs.
std::vector<std::string> sentences(int count, std::uint32_t seed) {
    // Twenty-four words and twelve picks per sentence make repeated sentences unlikely; the seed
    // alone fixes the article, so each run sees the same text.
    static const char* const kWords[] = {"river",   "mill",   "bridge", "stone",   "harbour", "lantern",
                                         "orchard", "winter", "copper", "meadow",  "thread",  "market",
                                         "violin",  "candle", "ferry",  "garden",  "salt",    "pepper",
                                         "anchor",  "signal", "basket", "morning", "silver",  "tower"};
    std::vector<std::string> out;
    std::uint32_t state = seed;
    for (int i = 0; i < count; ++i) {
        std::string sentence = "The";
        for (int w = 0; w < 12; ++w) {
            // A linear congruential step; unsigned 32-bit arithmetic wraps, which is the modulus.
            // Taking `state >> 16` uses the higher bits, whose sequence repeats far less often
            // than the low ones.
            state = state * 1664525u + 1013904223u;
            sentence += std::string(" ") + kWords[(state >> 16) % std::size(kWords)];
        }
        out.push_back(sentence + ". ");
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
}

// The anchor point a recording would make for `exact` at its first place in `text`.
memo::AnchorPoint point_for(const std::string& text, const std::string& exact, std::string css = "") {
    const std::u32string all = u32(text);
    const std::u32string quote = u32(exact);
    const std::size_t at = all.find(quote);
    EXPECT_NE(at, std::u32string::npos) << exact;
    auto utf8 = [](std::u32string_view s) {
        std::string out;
        for (char32_t c : s) out += static_cast<char>(c < 0x80 ? c : '?');  // the tests quote ASCII
        return out;
    };
    memo::AnchorPoint point;
    // The prefix takes up to 32 characters, fewer when the quote starts near the text's start (at
    // 5 it takes 5), so the substring never begins before index 0; the suffix needs no such clamp
    // because `substr` stops at the end.
    const std::size_t before = std::min<std::size_t>(at, 32);
    point.quote = memo::AnchorQuote{exact, utf8(std::u32string_view(all).substr(at - before, before)),
                                    utf8(std::u32string_view(all).substr(at + quote.size(), 32))};
    // The recorded position is a half-open range of code-point offsets, [start, end).
    point.position = {{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + quote.size())}};
    point.css = std::move(css);
    return point;
}

TextMatch find(const std::string& text, const memo::AnchorPoint& point) {
    const AnchorText anchor_text(u32(text));
    return layer::find_anchor(anchor_text, point);
}

}  // namespace

TEST(QuoteSearch, FindsAnAnchorByPositionThenQuoteThenApproximatelyThenByElement) {
    std::vector<std::string> parts = sentences(400, 7);
    const std::string page = joined(parts);
    // Forty characters from sentence 250, far into the article, so a shifted offset lands on other
    // words.
    const std::string quote = parts[250].substr(0, 40);
    const memo::AnchorPoint point = point_for(page, quote, "body > p:nth-of-type(3)");
    // Kept to check below that an unchanged page is matched at exactly the recorded offset.
    const std::uint32_t recorded = point.position->first;

    // Twenty sentences put above shift every offset, so the recorded position no longer holds the
    // quote and exact search must find it.
    const std::string inserted = joined(sentences(20, 99)) + page;  // a paragraph above
    std::string changed = quote;
    // Three characters at index 10 become "XYZ", so the quote no longer occurs verbatim and only
    // an approximate match can find it.
    changed.replace(10, 3, "XYZ");
    std::string edited = inserted;
    edited.replace(edited.find(quote), quote.size(), changed);
    std::string gone = page;
    gone.replace(gone.find(parts[250]), parts[250].size(), "Nothing of this sort is said here any more. ");

    const struct {
        const char* name;
        std::string text;
        Method method;
        std::string found;  // the text at the match
    } cases[] = {
        {"the same text (a width change)", page, Method::Position, quote},
        {"a paragraph inserted above", inserted, Method::Exact, quote},
        {"the quote's own words edited", edited, Method::Approximate, changed},
        {"the quote removed", gone, Method::Element, ""},
    };
    for (const auto& c : cases) {
        const TextMatch match = find(c.text, point);
        EXPECT_EQ(match.method, c.method) << c.name;
        // The Element case has no text match to compare, so its empty `found` skips the check.
        if (!c.found.empty()) {
            const std::u32string all = u32(c.text);
            EXPECT_EQ(all.substr(match.start, match.end - match.start), u32(c.found)) << c.name;
        }
    }
    EXPECT_EQ(find(page, point).start, recorded);
    const TextMatch near = find(edited, point);
    EXPECT_GE(near.score, layer::kMinApproximateScore);
    EXPECT_LT(near.score, 1.0);

    memo::AnchorPoint without_element = point;
    without_element.css.clear();
    EXPECT_EQ(find(gone, without_element).method, Method::Lost);
}

TEST(QuoteSearch, RepeatedWordsAreToldApartByTheirContext) {
    const std::string page =
        "Comment by Aiko: the tea was cold. Reply Comment by Ben: the train was late. Reply "
        "Comment by Chie: the garden is in bloom. Reply";
    // The second "Reply", recorded with its context; then a comment is added at the top.
    memo::AnchorPoint second = point_for(page, "Reply Comment by Chie");
    // The quote is narrowed to the second "Reply", with the prefix and suffix as context; the end
    // is set to start + 5 to match the five-letter word.
    second.quote->exact = "Reply";
    second.quote->prefix = "Ben: the train was late. ";
    second.quote->suffix = " Comment by Chie: the garden";
    second.position->second = second.position->first + 5;
    // The 29 characters added in front shift the recorded position and add a fourth "Reply", so
    // only the prefix and suffix can pick the one before "Comment by Chie".
    const std::string longer = "Comment by Dai: first! Reply " + page;
    const TextMatch match = find(longer, second);
    ASSERT_EQ(match.method, Method::Exact);
    EXPECT_EQ(longer.substr(match.start, 30), "Reply Comment by Chie: the gar");

    // The same short quote in the same context everywhere: its element says more.
    const std::string menu = "Reply Reply Reply Reply Reply Reply";
    memo::AnchorPoint button;
    button.quote = memo::AnchorQuote{"Reply", "", ""};
    // Offsets 100 to 105 lie past the 35-character menu, so the position cannot match. Every
    // "Reply" has the same empty context: with a selector the element wins, and without one exact
    // search still returns a match.
    button.position = {{100, 105}};
    button.css = "ul > li:nth-of-type(4) > button";
    EXPECT_EQ(find(menu, button).method, Method::Element);
    button.css.clear();
    EXPECT_EQ(find(menu, button).method, Method::Exact);
}

TEST(QuoteSearch, JapaneseTextIsSearchedInCodePoints) {
    const std::string page =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
        "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。";
    const AnchorText text(u32(page));
    memo::AnchorPoint point;
    point.quote = memo::AnchorQuote{"どこで生れたかとんと見当がつかぬ", "名前はまだ無い。", "何でも"};
    // Sixteen characters precede the quote (two eight-character sentences), and the quote is
    // sixteen characters long, hence 16 to 32 in code points.
    point.position = {{16, 32}};
    EXPECT_EQ(layer::find_anchor(text, point).method, Method::Position);

    // One character changed, one added above: found approximately, on the new text.
    const std::string edited = "序。" + std::string(page).replace(page.find("生れた"), 9, "生まれた");
    const TextMatch match = find(edited, point);
    ASSERT_EQ(match.method, Method::Approximate);
    const std::u32string all = u32(edited);
    EXPECT_EQ(all.substr(match.start, match.end - match.start), u32("どこで生まれたかとんと見当がつかぬ"));
}

TEST(QuoteSearch, ExactSearchFindsEveryPlaceThroughRareAndCommonGrams) {
    const AnchorText text(u32("aaaaaaaaab aaab ab xyz aaab"));
    // The text holds "aaab" at 6, 11 and 23. "ab" occurs at 8, 13, 16 and 25, but only the first
    // two come back, so the third argument caps the results, in text order.
    EXPECT_EQ(layer::find_exact(text, u32("aaab"), 10), (std::vector<std::uint32_t>{6, 11, 23}));
    EXPECT_EQ(layer::find_exact(text, u32("ab"), 2), (std::vector<std::uint32_t>{8, 13}));
    EXPECT_EQ(layer::find_exact(text, u32("zzz"), 10), std::vector<std::uint32_t>{});
    EXPECT_EQ(layer::find_exact(AnchorText(U""), u32("a"), 10), std::vector<std::uint32_t>{});
    EXPECT_DOUBLE_EQ(layer::similarity_within(u32("river"), u32("the rivers flow")), 1.0);
    // One letter of five differs ("rover" against "river"), so the expected score is 1 − 1/5; a
    // needle contained whole scores 1.0, and so does an empty needle.
    EXPECT_DOUBLE_EQ(layer::similarity_within(u32("river"), u32("the rover")), 0.8);
    EXPECT_DOUBLE_EQ(layer::similarity_within(U"", u32("x")), 1.0);
}
