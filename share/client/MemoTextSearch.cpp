/*
 * Runs a memo text search on the share server and turns the pages it names into pages that show
 * their matching lines. The request becomes a wire query, and the server's entries come back in
 * its order. For each entry a package copy is chosen: the local file when it is at least as new as
 * the entry, else one fetched from the server while the fetch count and the time allow, with a
 * stale local copy as fallback. An empty result costs a second exchange, which asks whether the
 * server knows this search mode at all.
 */
#include "share/client/MemoTextSearch.h"

#include <algorithm>
#include <chrono>

#include "foundation/util/DisplayText.h"
#include "foundation/util/FileName.h"
#include "memo/MemoFile.h"
#include "memo/StoreAddress.h"

namespace share {

SearchQuery MemoTextRequest::query() const {
    SearchQuery query;
    query.mode = kSearchMemoText;
    query.text = tarn::stored_text(text);
    // Only the authors bit is ever set; without authors the flags are zero.
    query.flags = authors ? std::uint32_t{kSearchAuthors} : 0u;
    // A request for more than kMaxSearchResults asks for just that many.
    query.max_results = std::min(max_results, kMaxSearchResults);
    return query;
}

MemoTextAnswer search_memo_text(ShareClient& client, const MemoTextRequest& request,
                                const std::string& memo_folder, std::size_t lines, tarn::FileSystem& fs) {
    MemoTextAnswer answer;
    const std::optional<std::vector<SearchEntry>> entries = client.search(request.query());
    // No list means the exchange failed: the answer stays Failed, with no pages.
    if (!entries) return answer;
    if (entries->empty()) {
        // An empty list is ambiguous, so the probe decides; a probe that fails counts as Answered
        // with no pages.
        answer.state = client.lacks_memo_text_search() ? MemoTextAnswer::State::Unsupported
                                                       : MemoTextAnswer::State::Answered;
        return answer;
    }
    answer.state = MemoTextAnswer::State::Answered;
    // One deadline for all fetches of this search; reading local files is not limited by it.
    const auto fetch_until = std::chrono::steady_clock::now() + std::chrono::seconds(kFetchSeconds);
    std::size_t fetched = 0;
    for (const SearchEntry& entry : *entries) {
        // Every entry yields a page, with the server's address and time, even when no copy is
        // found.
        memo::FoundPage page{entry.address, entry.time, true, {}, {}};
        std::unique_ptr<memo::MemoPackage> local =
            memo_folder.empty() ? nullptr
                                : memo::read_package_file(fs, memo_folder + "/" +
                                                                  tarn::package_file_name(memo::store_key(entry.address)));
        std::unique_ptr<memo::MemoPackage> copy;
        // For example, a local time of 100 against a server time of 120 is too old, so a fetch is
        // tried.
        if (local && local->time >= entry.time) {
            copy = std::move(local);
        } else if (fetched < kMaxFetchedPages && std::chrono::steady_clock::now() < fetch_until) {
            ++fetched;
            copy = client.fetch(entry.address);
        }
        // A fetch that failed or was skipped still leaves an older local copy to find lines in.
        if (!copy) copy = std::move(local);
        if (copy) {
            // When nothing matches, the page keeps its default lines but still takes the copy's
            // thumbnail.
            if (std::optional<memo::FoundPage> found = memo::found_page(*copy, request.text, request.authors, lines)) {
                page.in_body = found->in_body;
                page.matches = std::move(found->matches);
            }
            page.thumbnail = copy->thumbnail;
        }
        answer.pages.push_back(std::move(page));
    }
    return answer;
}

}  // namespace share
