#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "browser/settings/SettingEntries.h"

namespace pelko {

// The recently closed pages, newest first, at most kMaxPages. The list itself lives in the
// settings record (the settings file keeps it); this class keeps its rules. User-interface
// thread only; the list must outlive this object.
class ClosedPages {
public:
    static constexpr std::size_t kMaxPages = 20;

    // Cuts a longer list (a settings file may hold anything) to kMaxPages.
    explicit ClosedPages(std::vector<ClosedTabEntry>& list);

    // A tab closed: its page goes to the front; the oldest entries beyond kMaxPages go.
    // Title and address are Shift_JIS.
    void AddClosedPage(const std::string& title, const std::string& address);

    // The page closed most recently ("最後に閉じたページ"); nullopt when the list is empty.
    // Opening an entry does not remove it.
    std::optional<ClosedTabEntry> last() const;
    // The entry at `index` (newest first); nullopt outside the list.
    std::optional<ClosedTabEntry> at(std::size_t index) const;

    const std::vector<ClosedTabEntry>& entries() const { return list_; }
    void clear() { list_.clear(); }

private:
    std::vector<ClosedTabEntry>& list_;
};

}  // namespace pelko
