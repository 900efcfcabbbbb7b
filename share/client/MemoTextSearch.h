#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "memo/search/MemoMatch.h"
#include "share/client/ShareClient.h"

namespace share {

// A memo text search as the user typed it.
struct MemoTextRequest {
    std::string text;  // UTF-8
    bool authors = false;
    std::uint32_t max_results = 100;

    // SURL mode 4 of it: the text as memo text stores it (Shift_JIS, "&#N;").
    SearchQuery query() const;
};

// What a server made of a memo text search.
struct MemoTextAnswer {
    enum class State {
        Failed,       // no answer (no server there, no reply in time, another reply)
        Unsupported,  // the server does not know memo text search
        Answered,
    };
    State state = State::Failed;
    std::vector<memo::FoundPage> pages;  // in the server's order; the server's times
};

// RESL names pages, not lines: the lines a page shows are found in a copy of its package,
// the local one in the memo folder when it is as new as the server's, else the server's own
// (GMEM) for the first pages, while the time allows; a page without a copy shows no lines.
inline constexpr std::size_t kMaxFetchedPages = 20;
inline constexpr int kFetchSeconds = 5;

// Asks the server with `client`; when it finds nothing, asks whether it knows memo text
// search at all (`ShareClient::lacks_memo_text_search`). Blocks the caller's thread, which
// owns `client`; reads the memo folder's files through `fs` (any thread may).
MemoTextAnswer search_memo_text(ShareClient& client, const MemoTextRequest& request,
                                const std::string& memo_folder, std::size_t lines,
                                tarn::FileSystem& fs = tarn::FileSystem::real());

}  // namespace share
