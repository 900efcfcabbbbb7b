/*
 * Turns pages into the memo bar's list. local_pages gathers pages from the store's cache and memo
 * folder, and search_pages and memo_text_outcome turn search results into pages. build_tree groups
 * any such list under local-time date nodes. search_outcome and memo_text_outcome also attach the
 * bar's note and the ranked flag, which tells build_tree whether to keep the given order under
 * each date.
 */
#include "share/view/MemoBarTree.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "foundation/fs/FileSystem.h"
#include "foundation/stream/FileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/FileName.h"
#include "foundation/util/TextFormat.h"
#include "memo/LocalMemoStore.h"
#include "memo/MemoPackage.h"
#include "memo/StoreAddress.h"

namespace share::memo_bar {

std::string date_text(memo::Time time) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    // A time localtime_r cannot convert yields an empty text, so all such pages fall under one
    // node whose text is empty.
    if (localtime_r(&seconds, &local) == nullptr) return {};
    return tarn::format_text("%d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::vector<MemoBarDate> build_tree(const std::vector<MemoBarPage>& pages, bool ranked) {
    std::vector<MemoBarDate> dates;
    for (const MemoBarPage& page : pages) {
        const std::string text = date_text(page.time);
        // A linear scan over the nodes so far keeps the nodes in first-occurrence order.
        auto date = std::find_if(dates.begin(), dates.end(), [&](const MemoBarDate& d) { return d.text == text; });
        if (date == dates.end()) {
            dates.push_back({text, {}});
            // push_back may reallocate, so the iterator is taken afresh from the new end rather
            // than kept.
            date = dates.end() - 1;
        }
        date->pages.push_back(page);
    }
    // Ranked results keep their input order under each date.
    if (ranked) return dates;
    // Addresses are compared byte for byte; stable_sort keeps pages with equal addresses in input
    // order.
    for (MemoBarDate& date : dates)
        std::stable_sort(date.pages.begin(), date.pages.end(),
                         [](const MemoBarPage& a, const MemoBarPage& b) { return a.address < b.address; });
    return dates;
}

std::vector<MemoBarPage> local_pages(memo::LocalMemoStore& store) {
    std::vector<MemoBarPage> pages;
    std::unordered_set<std::string> seen;
    // Cached packages come first, so a cached copy of an address wins over any file of it.
    for (const memo::MemoPackage* package : store.cached()) {
        // A package without an address is neither listed nor recorded, so it hides nothing.
        if (package->address.empty()) continue;
        // A cached deletion record hides the older file of its page as well.
        if (seen.insert(package->address).second && package->object_count() > 0)
            pages.push_back({package->address, package->time, package->thumbnail});
    }
    std::vector<std::string> names;
    // A folder that cannot be listed leaves only the cached pages.
    if (!tarn::FileSystem::real().list(store.folder(), names)) return pages;
    // Sorted names give file pages a fixed order; of two files with the same address, the one
    // whose name sorts first is kept.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!tarn::is_package_file_name(name)) continue;
        memo::MemoPackage package;
        try {
            tarn::FileStream file;
            // A file that will not open or read is skipped, as is one that throws IOException.
            if (!file.open(store.folder() + "/" + name, tarn::Read | tarn::Binary) || !package.read(file)) continue;
        } catch (const tarn::IOException&) {
            continue;
        }
        // Unlike a cached deletion record, an empty file is not recorded in `seen`, so a later
        // file of the same address can still be listed.
        if (package.address.empty() || package.object_count() == 0) continue;
        if (seen.insert(package.address).second) pages.push_back({package.address, package.time, package.thumbnail});
    }
    return pages;
}

std::vector<MemoBarPage> search_pages(const std::vector<SearchEntry>& entries) {
    std::vector<MemoBarPage> pages;
    pages.reserve(entries.size());
    // Server entries carry no thumbnail, so the white picture is shown.
    for (const SearchEntry& entry : entries) pages.push_back({entry.address, entry.time, {}});
    return pages;
}

MemoBarSearch search_outcome(const std::optional<std::vector<SearchEntry>>& found) {
    if (!found) return {std::nullopt, kSearchFailed};
    // Even an empty result is a vector, so it clears the tree.
    return {search_pages(*found), {}};
}

MemoBarSearch memo_text_outcome(const std::vector<memo::FoundPage>& local, ServerPart server,
                                const MemoTextAnswer& answer, std::size_t max) {
    std::vector<const memo::FoundPage*> found;
    auto add = [&](const memo::FoundPage& page) {
        // Pages are one per store_key, so two addresses with the same key count as one page. The
        // newer copy replaces the older; on equal times the first one added, the local copy,
        // stays.
        const std::string_view key = memo::store_key(page.address);
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const memo::FoundPage* other) { return memo::store_key(other->address) == key; });
        if (same == found.end())
            found.push_back(&page);
        else if ((*same)->time < page.time)
            *same = &page;
    };
    for (const memo::FoundPage& page : local) add(page);
    if (server == ServerPart::Answered)
        for (const memo::FoundPage& page : answer.pages) add(page);
    // Pages whose memo text matched come before author-only matches, then newest first; e.g.
    // A(body, t=5), B(author, t=9), C(body, t=7) sort as C, A, B.
    std::stable_sort(found.begin(), found.end(), [](const memo::FoundPage* a, const memo::FoundPage* b) {
        return a->in_body != b->in_body ? a->in_body : a->time > b->time;
    });
    // Truncating after the sort keeps the best `max` pages.
    if (found.size() > max) found.resize(max);

    MemoBarSearch outcome;
    outcome.ranked = true;
    // The vector is made even when nothing was found, so the tree is replaced.
    outcome.pages.emplace();
    for (const memo::FoundPage* page : found)
        outcome.pages->push_back({page->address, page->time, page->thumbnail, page->matches, {}});
    // Only one note is set, in this order. A failed or unsupported server answer takes the place
    // of "nothing found" even when the list is empty.
    if (server == ServerPart::Asking)
        outcome.note = kAskingServer;
    else if (server == ServerPart::Answered && answer.state == MemoTextAnswer::State::Failed)
        outcome.note = kServerFailed;
    else if (server == ServerPart::Answered && answer.state == MemoTextAnswer::State::Unsupported)
        outcome.note = kNoTextSearch;
    else if (found.empty())
        outcome.note = kNothingFound;
    return outcome;
}

}  // namespace share::memo_bar
