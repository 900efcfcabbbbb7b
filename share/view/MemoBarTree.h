#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "memo/Clock.h"
#include "memo/Picture.h"
#include "share/protocol/SearchEntry.h"

namespace memo {
class LocalMemoStore;
}

namespace share {

// One page the memo bar lists: its address (Shift_JIS), its package time and its thumbnail
// (empty: a white picture is shown).
struct MemoBarPage {
    std::string address;
    memo::Time time = 0;
    memo::Picture thumbnail;
};

// The memo bar's tree: one node per date ("%d/%02d/%02d" of the page time in local time)
// in the order the dates first occur, holding its pages sorted by address.
struct MemoBarDate {
    std::string text;
    std::vector<MemoBarPage> pages;
};

// What the memo bar does with the outcome of a server search.
struct MemoBarSearch {
    std::optional<std::vector<MemoBarPage>> pages;  // replace the tree; nullopt: keep it
    std::string note;                                // the bar's status line (UTF-8); empty: none
};

namespace memo_bar {

inline constexpr char kSearchFailed[] = "検索に失敗しました";

// The date text of a time in local time.
std::string date_text(memo::Time time);

// Builds the tree from pages in their order.
std::vector<MemoBarDate> build_tree(const std::vector<MemoBarPage>& pages);

// The local view's pages: the cached packages in cache order, then the package files
// ("*.pmo") of the memo folder not cached, read as packages (unreadable ones left out).
// Only packages that hold objects: a deletion record (a package emptied by a deletion)
// is no page with memos. Each address appears once.
std::vector<MemoBarPage> local_pages(memo::LocalMemoStore& store);

// The server search's pages, in the order of the reply.
std::vector<MemoBarPage> search_pages(const std::vector<SearchEntry>& entries);

// The entries found (even none) replace the tree; a failed exchange (nullopt) keeps the
// results shown before and says that the search failed.
MemoBarSearch search_outcome(const std::optional<std::vector<SearchEntry>>& found);

}  // namespace memo_bar

}  // namespace share
