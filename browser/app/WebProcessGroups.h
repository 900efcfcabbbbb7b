#pragma once

#include <cstddef>
#include <map>
#include <optional>

#include "browser/app/TabList.h"

namespace pelko {

// Which web process each tab's page runs in. A web process costs tens of MiB before it holds
// any page, so tabs share them: a new tab joins the fullest process that still has room for
// it (at most `tabs_per_process` tabs), and only opens a process of its own when none has.
// A tab opened by a page (a new window) always runs beside its opener, which the engine
// requires for the pages to reach each other. Plain logic: one thread.
class WebProcessGroups {
public:
    explicit WebProcessGroups(std::size_t tabs_per_process);

    // For a new tab: a tab whose process it is to share, or nullopt for a process of its own.
    std::optional<TabId> process_to_share() const;
    // A new tab runs in the process of `beside` (from process_to_share, or the opener of a
    // tab opened by a page), or in a process of its own (nullopt, or a tab not known here).
    void add(TabId tab, std::optional<TabId> beside);
    // The tab closed: its place is free for the next one.
    void remove(TabId tab);

    // How many processes the open tabs use.
    std::size_t processes() const;

private:
    using Group = std::size_t;

    std::size_t tabs_per_process_;
    std::map<TabId, Group> group_of_;
    std::map<Group, std::size_t> size_of_;
    Group next_group_ = 0;
};

}  // namespace pelko
