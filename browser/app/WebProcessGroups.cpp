/*
 * Assigns tabs to numbered groups, one per web process: group_of_ maps each tab to its group,
 * size_of_ counts the tabs of each group and drops a group when it empties, and next_group_ hands
 * out numbers that are never reused.
 */
#include "browser/app/WebProcessGroups.h"

#include <algorithm>

namespace pelko {

WebProcessGroups::WebProcessGroups(std::size_t tabs_per_process)
    : tabs_per_process_(std::max<std::size_t>(tabs_per_process, 1)) {}

std::optional<TabId> WebProcessGroups::process_to_share() const {
    // The fullest group with room: processes fill up before a new one starts.
    std::optional<Group> best;
    std::size_t best_size = 0;
    // Full groups are skipped; size_of_ is visited in ascending group order and only a larger size
    // replaces the best, so ties keep the lowest number. Limit 3 with sizes {0: 3, 1: 1, 2: 2}
    // picks group 2.
    for (const auto& [group, size] : size_of_)
        if (size < tabs_per_process_ && size > best_size) {
            best = group;
            best_size = size;
        }
    if (!best) return std::nullopt;
    // Any tab of the chosen group will do; the map order yields the one with the lowest id.
    for (const auto& [tab, group] : group_of_)
        if (group == *best) return tab;
    return std::nullopt;
}

void WebProcessGroups::add(TabId tab, std::optional<TabId> beside) {
    // Re-adding a tab first takes it out of its old group.
    remove(tab);
    auto found = beside ? group_of_.find(*beside) : group_of_.end();
    // An unknown `beside` starts a new group; joining through `beside` does not check the limit,
    // so a page's new window stays with its opener even when that group is full.
    const Group group = found != group_of_.end() ? found->second : next_group_++;
    group_of_[tab] = group;
    ++size_of_[group];
}

void WebProcessGroups::remove(TabId tab) {
    auto found = group_of_.find(tab);
    if (found == group_of_.end()) return;
    // processes() counts only groups that still hold tabs, because an emptied group is erased
    // here.
    if (--size_of_[found->second] == 0) size_of_.erase(found->second);
    group_of_.erase(found);
}

std::size_t WebProcessGroups::processes() const { return size_of_.size(); }

}  // namespace pelko
