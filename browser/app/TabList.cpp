/*
 * Keeps two vectors of the same tab ids: order_ for the strip and recent_ for activation, most
 * recent first. add and remove change both together; activate only reorders recent_, and every
 * query but active reads order_.
 */
#include "browser/app/TabList.h"

#include <algorithm>

namespace pelko {

void TabList::add(TabId id, std::optional<TabId> opener) {
    // Duplicates are ignored, so each id appears once in each vector.
    if (contains(id)) return;
    // A missing opener gives -1 and the tab goes to the end; with order [1,2,3] and opener 2,
    // index 1 puts a new tab 4 at 2: [1,2,4,3].
    const int after = opener ? index_of(*opener) : -1;
    if (after >= 0)
        order_.insert(order_.begin() + after + 1, id);
    else
        order_.push_back(id);
    recent_.push_back(id);
}

void TabList::remove(TabId id) {
    std::erase(order_, id);
    std::erase(recent_, id);
}

void TabList::activate(TabId id) {
    auto found = std::find(recent_.begin(), recent_.end(), id);
    if (found == recent_.end()) return;
    // rotate brings the found id to the front and shifts the ones before it back by one: [3,1,2]
    // activating 2 gives [2,3,1].
    std::rotate(recent_.begin(), found, found + 1);
}

int TabList::index_of(TabId id) const {
    auto found = std::find(order_.begin(), order_.end(), id);
    return found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
}

std::optional<TabId> TabList::at(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= order_.size()) return std::nullopt;
    return order_[static_cast<std::size_t>(index)];
}

std::optional<TabId> TabList::active() const {
    if (recent_.empty()) return std::nullopt;
    return recent_.front();
}

std::optional<TabId> TabList::step_from(TabId id, int step) const {
    const int index = index_of(id);
    if (index < 0) return std::nullopt;
    const int count = static_cast<int>(order_.size());
    // The double modulo keeps negative steps in range: index 0, step -1, count 3 gives ((-1 % 3) +
    // 3) % 3 = 2, the last tab. count is not zero here, since the id was found.
    return order_[static_cast<std::size_t>(((index + step) % count + count) % count)];
}

std::vector<TabId> TabList::right_of(TabId id) const {
    const int index = index_of(id);
    if (index < 0) return {};
    // The tab itself is excluded from both right_of and left_of.
    return {order_.begin() + index + 1, order_.end()};
}

std::vector<TabId> TabList::left_of(TabId id) const {
    const int index = index_of(id);
    if (index < 0) return {};
    return {order_.begin(), order_.begin() + index};
}

std::vector<TabId> TabList::others_than(TabId id) const {
    if (index_of(id) < 0) return {};
    std::vector<TabId> others = order_;
    std::erase(others, id);
    return others;
}

}  // namespace pelko
