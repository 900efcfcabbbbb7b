#include "server/PackageSearch.h"

#include <limits>

namespace server {

namespace {
constexpr memo::Time kDay = 24 * 60 * 60;

constexpr memo::Time kLowest = std::numeric_limits<memo::Time>::min();
constexpr memo::Time kHighest = std::numeric_limits<memo::Time>::max();
}  // namespace

PackageSearch::PackageSearch(const share::SearchQuery& query) : mode_(query.mode) {
    if (by_text()) {
        folded_ = fold(query.text);
    } else if (mode_ < share::kSearchText && query.days > 0) {
        // Less than `days` whole days either way: one second short of the distance (at most
        // 2^32 days, far within the range), without passing the ends of the range.
        const memo::Time reach = static_cast<memo::Time>(query.days) * kDay - 1;
        earliest_ = query.time < kLowest + reach ? kLowest : query.time - reach;
        latest_ = query.time > kHighest - reach ? kHighest : query.time + reach;
    }
}

bool PackageSearch::matches(const std::string& address, memo::Time time) const {
    if (finds_nothing()) return false;
    if (by_text()) return fold(address).find(folded_) != std::string::npos;
    return time >= earliest_ && time <= latest_;
}

std::string PackageSearch::fold(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace server
