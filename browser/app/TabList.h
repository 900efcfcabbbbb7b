#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pelko {

// A tab's identity: never reused within a run, so a reference to a closed tab finds nothing
// instead of another tab.
using TabId = std::uint64_t;

// The tabs of the main window in two orders: the strip's order, where a tab opened by
// another one goes directly after it, and the order of activation (most recent first),
// which the "タブ" menu lists and the open tabs are saved in. Plain logic: one thread.
class TabList {
public:
    // Adds a tab after its opener's entry, or at the end when there is none or it is gone.
    // The new tab comes last in the order of activation until it is activated.
    void add(TabId id, std::optional<TabId> opener = std::nullopt);
    // Forgets a tab; an unknown id changes nothing.
    void remove(TabId id);
    // Moves a tab to the front of the order of activation.
    void activate(TabId id);

    bool contains(TabId id) const { return index_of(id) >= 0; }
    // The strip position of a tab, or -1.
    int index_of(TabId id) const;
    std::optional<TabId> at(int index) const;
    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }

    const std::vector<TabId>& strip_order() const { return order_; }
    const std::vector<TabId>& activation_order() const { return recent_; }
    // The most recently activated tab, if any.
    std::optional<TabId> active() const;

    // The tab `step` places further along the strip from `id` (negative: to the left), going
    // round at either end; nothing for an unknown tab.
    std::optional<TabId> step_from(TabId id, int step) const;

    // Tabs the closing commands close, in strip order; nothing for an unknown tab.
    std::vector<TabId> right_of(TabId id) const;
    std::vector<TabId> left_of(TabId id) const;
    std::vector<TabId> others_than(TabId id) const;

private:
    std::vector<TabId> order_;
    std::vector<TabId> recent_;
};

}  // namespace pelko
