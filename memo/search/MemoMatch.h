#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memo/MemoPackage.h"
#include "memo/ObjectId.h"
#include "memo/Picture.h"

namespace memo {

// One place of a package where a memo text query matched, as a result list shows it: the
// line of a text box (or an author name) as the user sees it, with the part that matched.
struct MemoMatch {
    ObjectId object;   // the text box; for an author name, the first object by that author
    // UTF-8 as shown, from a little before the match (a result list is narrow) and at most 60
    // characters and the match; "…" where the line was cut.
    std::string text;
    // The bytes of `text` that match the query. Empty when the match cannot be placed on
    // the characters shown (never for text that normalises character by character).
    std::size_t mark_begin = 0;
    std::size_t mark_end = 0;
    bool author = false;  // `text` is an author name
    bool operator==(const MemoMatch&) const = default;
};

// A page a memo text search found, with the places that matched: what a result list shows.
struct FoundPage {
    std::string address;  // Shift_JIS, as the package holds it
    Time time = 0;
    bool in_body = true;  // false: only an author name matched
    std::vector<MemoMatch> matches;
    Picture thumbnail;  // the package's
};

// The places of `package` that the typed query matches by the rule of the search index
// (`PackageText`, `query_text`): every text box line that contains it, in object order,
// then (with `authors`) every distinct author name that does; at most `max` of them. None
// for an empty query. Not thread-safe for the package (the caller owns it); otherwise any
// thread.
std::vector<MemoMatch> memo_matches(const MemoPackage& package, std::string_view typed, bool authors,
                                    std::size_t max);

// The package as a found page with at most `max` (at least one) of its matching places;
// nullopt when nothing of it matches.
std::optional<FoundPage> found_page(const MemoPackage& package, std::string_view typed, bool authors,
                                    std::size_t max);

}  // namespace memo
