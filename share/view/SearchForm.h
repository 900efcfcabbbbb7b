#pragma once

#include <optional>
#include <string>

#include "memo/Clock.h"
#include "share/client/MemoTextSearch.h"
#include "share/protocol/SearchQuery.h"

namespace share {

// The fields of the server search dialog and the request they make.
struct SearchForm {
    std::uint32_t mode = kSearchOneDay;
    int year = 1970;   // 1970..2037
    int month = 1;     // 1..12
    int day = 1;       // 1..31
    int days = 3;      // 0..30
    std::string text;  // Shift_JIS
    std::string memo_text;  // UTF-8, as typed
    bool authors = false;   // memo text: author names match too

    // Today's date in local time, the other fields at their defaults.
    static SearchForm for_today(memo::Time now);
    // The first field out of its range (its label, UTF-8), or nullopt when all are valid.
    std::optional<std::string> invalid_field() const;
    // The request: modes 0 and 1 search from `now` back one or seven days, mode 2 from the
    // given date at 00:00 local time for the day count, mode 3 by address text, mode 4 by
    // memo text (`memo_text_request`).
    SearchQuery query(memo::Time now) const;
    // The memo text search of the form (mode 4), at most `max` pages.
    MemoTextRequest memo_text_request(std::uint32_t max = 100) const { return {memo_text, authors, max}; }
};

}  // namespace share
