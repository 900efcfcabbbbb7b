#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "memo/Clock.h"
#include "memo/Picture.h"
#include "memo/search/MemoMatch.h"
#include "share/client/MemoTextSearch.h"
#include "share/protocol/SearchEntry.h"

namespace memo {
class LocalMemoStore;
}

namespace share {

// One page the memo bar lists: its address (Shift_JIS), its package time and its thumbnail
// (empty: a white picture is shown). A memo text search's pages also hold the places that
// matched, and the title of a tab showing the page (UTF-8; empty: the address is shown).
struct MemoBarPage {
    std::string address;
    memo::Time time = 0;
    memo::Picture thumbnail;
    std::vector<memo::MemoMatch> matches = {};
    std::string title = {};
};

// The memo bar's tree: one node per date ("%d/%02d/%02d" of the page time in local time)
// in the order the dates first occur, holding its pages sorted by address (ranked results:
// in their order).
struct MemoBarDate {
    std::string text;
    std::vector<MemoBarPage> pages;
};

// What the memo bar does with the outcome of a search.
struct MemoBarSearch {
    std::optional<std::vector<MemoBarPage>> pages;  // replace the tree; nullopt: keep it
    std::string note;                                // the bar's status line (UTF-8); empty: none
    bool ranked = false;  // best first (memo text): the order holds under each date
};


namespace memo_bar {

inline constexpr char kSearchFailed[] = "検索に失敗しました";
inline constexpr char kNothingFound[] = "該当するメモはありません";
inline constexpr char kAskingServer[] = "サーバを検索中・・・";
inline constexpr char kServerFailed[] = "サーバの検索に失敗しました";
inline constexpr char kNoTextSearch[] = "このサーバはメモの文字を検索できません";

// Where the server's part of a memo text search is.
enum class ServerPart { NotAsked, Asking, Answered };

// The date text of a time in local time.
std::string date_text(memo::Time time);

// Builds the tree from pages in their order.
std::vector<MemoBarDate> build_tree(const std::vector<MemoBarPage>& pages, bool ranked = false);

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

// A memo text search's outcome: the local memos found and what the server found, one page
// each (of a page both found, the newer copy's), pages whose memo text matches first, then
// those where only an author name does, each group newest first; at most `max`. They
// replace the tree even when the server failed: the local results stand on their own. The
// note says the server is still being asked, failed, or cannot search memo text (instead of
// "nothing found", which it says when nothing was found at all).
MemoBarSearch memo_text_outcome(const std::vector<memo::FoundPage>& local, ServerPart server,
                                const MemoTextAnswer& answer, std::size_t max);

}  // namespace memo_bar

}  // namespace share
