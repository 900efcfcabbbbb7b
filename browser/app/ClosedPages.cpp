/*
 * Keeps the closed-pages list newest first and capped, trimming the oldest from the back.
 */
#include "browser/app/ClosedPages.h"

namespace pelko {

void add_closed_page(std::vector<ClosedTabEntry>& pages, ClosedTabEntry page) {
    pages.insert(pages.begin(), std::move(page));
    if (pages.size() > kMaxClosedPages) pages.resize(kMaxClosedPages);
}

}  // namespace pelko
