/*
 * Starts each sharing exchange on a background worker that builds its own ShareClient from the
 * copied server settings, runs one request and returns a closure carrying the result.
 * run_in_background then uses the weak alive token to decide whether that closure calls done.
 */
#include "browser/ui/commands/ShareExchanges.h"

#include "browser/ui/commands/BackgroundExchange.h"
#include "share/client/ShareClient.h"

namespace pelko {

void search_memos(const ShareServer& server, const share::SearchQuery& query, std::weak_ptr<const bool> alive,
                  std::function<void(std::optional<std::vector<share::SearchEntry>>)> done) {
    run_in_background(
        [server, query, done = std::move(done)]() -> std::function<void()> {
            std::optional<std::vector<share::SearchEntry>> entries =
                share::ShareClient(server.host, server.port, server.access).search(query);
            // The worker does no UI work itself; the answer and done travel back in the returned
            // closure.
            return [entries = std::move(entries), done] { done(entries); };
        },
        std::move(alive));
}

void search_memo_text_on_server(const ShareServer& server, const share::MemoTextRequest& request,
                                const std::string& memo_folder, std::size_t lines, std::weak_ptr<const bool> alive,
                                std::function<void(share::MemoTextAnswer)> done) {
    run_in_background(
        [server, request, memo_folder, lines, done = std::move(done)]() -> std::function<void()> {
            share::ShareClient client(server.host, server.port, server.access);
            share::MemoTextAnswer answer = share::search_memo_text(client, request, memo_folder, lines);
            return [answer = std::move(answer), done] { done(answer); };
        },
        std::move(alive));
}

void fetch_user_list(const ShareServer& server, std::weak_ptr<const bool> alive,
                     std::function<void(std::vector<std::string>)> done) {
    run_in_background(
        [server, done = std::move(done)]() -> std::function<void()> {
            std::vector<std::string> users =
                share::ShareClient(server.host, server.port, server.access).user_list();
            return [users = std::move(users), done] { done(users); };
        },
        std::move(alive));
}

void send_message(const ShareServer& server, const share::InstantMessage& message, std::weak_ptr<const bool> alive,
                  std::function<void(bool)> done) {
    run_in_background(
        [server, message, done = std::move(done)]() -> std::function<void()> {
            const bool sent =
                share::ShareClient(server.host, server.port, server.access).send_message(message);
            return [sent, done] { done(sent); };
        },
        std::move(alive));
}

}  // namespace pelko
