#include "memo/search/MemoMatch.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "foundation/util/DisplayText.h"
#include "memo/TextBoxObject.h"
#include "memo/search/SearchText.h"

namespace memo {

namespace {

// A line is shown from at most this many characters before the match (a result list is
// narrow: the match must show), up to this many characters in all.
constexpr std::size_t kBeforeMatch = 8;
constexpr std::size_t kShownCharacters = 60;
constexpr const char* kCut = "…";

// A run of characters of the shown line that normalise together ("ｶ" and "ﾞ" become one
// "ガ"): `begin` and `end` in the line, `form` where its normal form starts in the line's.
struct Cluster {
    std::size_t begin, end, form;
};

// The line split into clusters whose normal forms, joined, are the line's; `form` gets that
// joined form. A character starts a new cluster unless normalising it together with the
// cluster before gives more than the two forms side by side. ASCII never joins what comes
// before it, so English text costs no normalisation here.
std::vector<Cluster> clusters_of(std::string_view line, std::string& form) {
    std::vector<Cluster> clusters;
    std::string cluster_form;
    for (std::size_t pos = 0; pos < line.size();) {
        char32_t code = 0;
        std::size_t length = tarn::decode_utf8(line, pos, code);
        if (length == 0) length = 1;  // a stray byte: its own character (U+FFFD)
        const std::string_view character = line.substr(pos, length);
        const std::string character_form = searchable_text(character);
        if (!clusters.empty() && code >= 0x80) {
            Cluster& last = clusters.back();
            const std::string joined = searchable_text(line.substr(last.begin, pos + length - last.begin));
            if (joined != cluster_form + character_form) {
                last.end = pos + length;
                cluster_form = joined;
                pos += length;
                continue;
            }
        }
        if (!clusters.empty()) form += cluster_form;
        clusters.push_back({pos, pos + length, form.size()});
        cluster_form = character_form;
        pos += length;
    }
    if (!clusters.empty()) form += cluster_form;
    return clusters;
}

// The start of the character `count` characters before (negative: after) `pos`.
std::size_t step_characters(std::string_view text, std::size_t pos, std::ptrdiff_t count) {
    auto is_lead = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80; };
    for (; count > 0 && pos > 0; --count) {
        --pos;
        while (pos > 0 && !is_lead(pos)) --pos;
    }
    for (; count < 0 && pos < text.size(); ++count) {
        ++pos;
        while (pos < text.size() && !is_lead(pos)) ++pos;
    }
    return pos;
}

// The shown line with the match marked: from a little before the match (at a word when one
// starts there), up to the length shown.
MemoMatch shown(std::string line, std::size_t begin, std::size_t end) {
    MemoMatch match;
    std::size_t from = 0;
    if (character_count(std::string_view(line).substr(0, begin)) > kBeforeMatch) {
        from = step_characters(line, begin, static_cast<std::ptrdiff_t>(kBeforeMatch));
        const std::size_t space = line.find(' ', from);
        if (space != std::string::npos && space + 1 < begin) from = space + 1;
    }
    std::size_t to = std::max(step_characters(line, from, -static_cast<std::ptrdiff_t>(kShownCharacters)), end);
    if (from > 0) match.text = kCut;
    match.mark_begin = match.text.size() + begin - from;
    match.mark_end = match.text.size() + end - from;
    match.text.append(line, from, to - from);
    if (to < line.size()) match.text += kCut;
    return match;
}

// The line as shown when its normal form contains `wanted`, with the characters that
// gave the match marked.
std::optional<MemoMatch> match_line(std::string line, const std::string& wanted) {
    if (searchable_text(line).find(wanted) == std::string::npos) return std::nullopt;
    std::string form;
    const std::vector<Cluster> clusters = clusters_of(line, form);
    const std::size_t at = form.find(wanted);
    if (at == std::string::npos) return shown(std::move(line), 0, 0);
    // The clusters whose forms hold the first and the last byte of the match.
    auto holding = [&](std::size_t byte) {
        return std::prev(std::upper_bound(clusters.begin(), clusters.end(), byte,
                                          [](std::size_t b, const Cluster& c) { return b < c.form; }));
    };
    const std::size_t begin = holding(at)->begin;
    const std::size_t end = holding(at + wanted.size() - 1)->end;
    return shown(std::move(line), begin, end);
}

}  // namespace

std::vector<MemoMatch> memo_matches(const MemoPackage& package, std::string_view typed, bool authors,
                                    std::size_t max) {
    const std::string wanted = query_text(typed);
    std::vector<MemoMatch> matches;
    if (wanted.empty()) return matches;
    for (std::size_t i = 0; i < package.object_count() && matches.size() < max; ++i) {
        const auto* box = dynamic_cast<const TextBoxObject*>(package.object_at(i));
        if (box == nullptr) continue;
        // Lines as the index takes them: split at CR and LF, each decoded on its own.
        std::string_view stored = box->text;
        for (std::size_t start = 0; start < stored.size() && matches.size() < max;) {
            std::size_t end = stored.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = stored.size();
            if (end > start) {
                if (auto match = match_line(tarn::display_text(stored.substr(start, end - start)), wanted)) {
                    match->object = box->id();
                    matches.push_back(std::move(*match));
                }
            }
            start = end + 1;
        }
    }
    if (!authors) return matches;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < package.object_count() && matches.size() < max; ++i) {
        const MemoObject& object = *package.object_at(i);
        if (object.owner().empty() || std::find(seen.begin(), seen.end(), object.owner()) != seen.end()) continue;
        seen.push_back(object.owner());
        if (auto match = match_line(tarn::display_text(object.owner()), wanted)) {
            match->object = object.id();
            match->author = true;
            matches.push_back(std::move(*match));
        }
    }
    return matches;
}

std::optional<FoundPage> found_page(const MemoPackage& package, std::string_view typed, bool authors,
                                    std::size_t max) {
    std::vector<MemoMatch> matches = memo_matches(package, typed, authors, std::max<std::size_t>(max, 1));
    if (matches.empty()) return std::nullopt;
    const bool in_body = !matches.front().author;
    return FoundPage{package.address, package.time, in_body, std::move(matches), package.thumbnail};
}

}  // namespace memo
