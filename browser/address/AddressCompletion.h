#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "browser/history/AddressHistory.h"

namespace pelko {

// Entries of the address box's own list and of the suggestion list.
inline constexpr std::size_t kDropDownAddresses = 16;
inline constexpr std::size_t kMaxSuggestions = 16;
// Suggestions start once the text is longer than this many bytes (Shift_JIS).
inline constexpr std::size_t kSuggestAfterBytes = 2;

// The suggestions for the text in the box: when it is longer than kSuggestAfterBytes, the
// history's addresses that contain it (bytes compared exactly), shortest first, addresses
// of equal length in history order, at most kMaxSuggestions. Plain logic.
std::vector<std::string> address_suggestions(const std::vector<VisitRecord>& records, std::string_view text);

// The box's own list: the most recent kDropDownAddresses addresses, newest first.
std::vector<std::string> drop_down_addresses(const AddressHistory& history);

}  // namespace pelko
