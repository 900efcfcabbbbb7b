#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "share/client/MemoTextSearch.h"
#include "share/client/ShareAccess.h"
#include "share/protocol/InstantMessage.h"
#include "share/protocol/SearchEntry.h"
#include "share/protocol/SearchQuery.h"

namespace pelko {

// The exchanges the windows of sharing start (search, user list, message send), each on a
// thread of its own with a fresh client, so the window never waits for the server. The
// answer runs on the main loop unless `alive` expired meanwhile. `host` is Shift_JIS.
struct ShareServer {
    std::string host;
    int port = 0;
    // TLS, the pinned certificates, the login (null: plain, none).
    std::shared_ptr<share::ShareAccess> access{};

    // "host:port" as the host is written (Shift_JIS); empty when no server is set.
    std::string text() const { return host.empty() ? std::string() : host + ":" + std::to_string(port); }
};

// The entries found, possibly none; nullopt when the exchange failed.
void search_memos(const ShareServer& server, const share::SearchQuery& query, std::weak_ptr<const bool> alive,
                  std::function<void(std::optional<std::vector<share::SearchEntry>>)> done);
// A memo text search on the server, with the lines of each page found (see
// `share::search_memo_text`; the local copies are read from `memo_folder`).
void search_memo_text_on_server(const ShareServer& server, const share::MemoTextRequest& request,
                                const std::string& memo_folder, std::size_t lines, std::weak_ptr<const bool> alive,
                                std::function<void(share::MemoTextAnswer)> done);
// The user names the server knows (empty when the exchange failed).
void fetch_user_list(const ShareServer& server, std::weak_ptr<const bool> alive,
                     std::function<void(std::vector<std::string>)> done);
// Whether the server took the message.
void send_message(const ShareServer& server, const share::InstantMessage& message, std::weak_ptr<const bool> alive,
                  std::function<void(bool)> done);

}  // namespace pelko
