/*
 * Builds the address box's two lists from history: addresses containing the typed text, shortest
 * first, and the most recent addresses.
 */
#include "browser/address/AddressCompletion.h"

#include <algorithm>

namespace pelko {

std::vector<std::string> address_suggestions(const std::vector<VisitRecord>& records, std::string_view text) {
    if (text.size() <= kSuggestAfterBytes) return {};
    std::vector<const std::string*> matches;
    for (const VisitRecord& record : records)
        if (record.address.find(text) != std::string::npos) matches.push_back(&record.address);
    // stable_sort keeps history order among equal lengths, so "ab.jp" comes before "abc.jp", and
    // two 6-byte matches stay as recorded.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const std::string* a, const std::string* b) { return a->size() < b->size(); });
    if (matches.size() > kMaxSuggestions) matches.resize(kMaxSuggestions);
    std::vector<std::string> list;
    list.reserve(matches.size());
    for (const std::string* address : matches) list.push_back(*address);
    return list;
}

std::vector<std::string> drop_down_addresses(const AddressHistory& history) {
    return history.recent(kDropDownAddresses);
}

}  // namespace pelko
