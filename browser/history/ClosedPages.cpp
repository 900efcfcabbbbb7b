/*
 * Keeps the settings record's closed-page list newest first and at most kMaxPages long, trimming
 * from the back.
 */
#include "browser/history/ClosedPages.h"

namespace pelko {

ClosedPages::ClosedPages(std::vector<ClosedTabEntry>& list) : list_(list) {
    if (list_.size() > kMaxPages) list_.resize(kMaxPages);
}

void ClosedPages::AddClosedPage(const std::string& title, const std::string& address) {
    // Example: a full list of 20 grows to 21 here, and the resize drops the 21st entry, the
    // oldest.
    list_.insert(list_.begin(), ClosedTabEntry{title, address});
    if (list_.size() > kMaxPages) list_.resize(kMaxPages);
}

std::optional<ClosedTabEntry> ClosedPages::last() const { return at(0); }

std::optional<ClosedTabEntry> ClosedPages::at(std::size_t index) const {
    if (index >= list_.size()) return std::nullopt;
    return list_[index];
}

}  // namespace pelko
