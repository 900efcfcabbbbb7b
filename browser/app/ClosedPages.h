#pragma once

#include <cstddef>
#include <vector>

#include "browser/settings/SettingEntries.h"

namespace pelko {

// The recently closed pages, newest first, at most 20. Plain logic.
inline constexpr std::size_t kMaxClosedPages = 20;
void add_closed_page(std::vector<ClosedTabEntry>& pages, ClosedTabEntry page);

}  // namespace pelko
