#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/net/SocketStream.h"
#include "foundation/stream/Chunk.h"
#include "share/client/ShareAccess.h"
#include "share/protocol/AddressQuery.h"
#include "share/protocol/InstantMessage.h"
#include "share/protocol/SearchEntry.h"
#include "share/protocol/SearchQuery.h"

namespace memo {
class MemoPackage;
}

namespace share {

// The browser's side of each share exchange. Every exchange opens its own connection to
// the server (connect time-out 0.5 s), sends its request, waits for the reply (2 s or
// 10 s, see `Exchange.h`) and closes the connection whatever the outcome; with an access
// (see ShareAccess) that says TLS, the connection is encrypted, its certificate judged
// before anything is sent, and kept open for the next exchange (of any client of that
// access) instead of closed. With an access that has a login, a connection names its
// user with the token of an earlier login (AUTH); a request the server refuses (DENY) makes
// the client log in (LOGN) and send it again, once. The rest of a
// reply must keep coming: a receive that waits longer than the reply wait fails it. Any stream error
// makes the exchange fail; only the address query writes the error's text to the debug log.
//
// Threads: one thread runs the exchanges of a client (the share worker, or the user-interface
// thread for search, user list and message send). `cancel` may be called from any other
// thread; it makes the running exchange and every later one fail at once.
class ShareClient {
public:
    static constexpr double kConnectTimeout = 0.5;

    ShareClient(std::string host, int port, std::shared_ptr<ShareAccess> access = nullptr);
    ~ShareClient();
    ShareClient(const ShareClient&) = delete;
    ShareClient& operator=(const ShareClient&) = delete;

    struct QueryResult {
        bool success = false;
        bool found = false;  // the server holds a newer package: fetch it
    };
    // QURL -> RURL.
    QueryResult query(const AddressQuery& query);

    // GMEM -> AMEM | ERRO. The server's package, its last-receive time set to now; null when
    // the server has none (ERRO, logged), the reply is missing or the package is unreadable.
    std::unique_ptr<memo::MemoPackage> fetch(std::string_view address);

    struct CommitResult {
        bool success = false;  // the server stored the package (ACKM)
        bool merged = false;   // the server's copy was merged into the package
        // After a success, the package as the server stored it (its time is the server's),
        // last received now; null when that last fetch failed.
        std::unique_ptr<memo::MemoPackage> stored;
    };
    // [CLID,] GMEM, then CMEM, then GMEM on the same connection: the server's current copy (when it
    // sends one that can be read) is merged into `package` with `merge_server_copy`, then
    // `package` is sent, then the stored copy is fetched. Without any reply to the first
    // GMEM the commit ends before CMEM. `merged` can be true for a failed commit; a caller
    // hands the merged package on only after a success.
    CommitResult commit(memo::MemoPackage& package);

    // [CLID,] DMEM -> ACKM.
    bool delete_package(std::string_view address);

    // QMSG -> RMSG | EMSG. Only RMSG is a success; `messages` receives its records.
    bool poll(std::string_view user_name, std::vector<InstantMessage>& messages);

    // QUSR -> USRL. Empty when the exchange fails.
    std::vector<std::string> user_list();

    // IMSG -> ACKM. The sender is the user's own name.
    bool send_message(const InstantMessage& message);

    // SURL -> RESL. The entries found, possibly none; nullopt when the exchange failed (no
    // connection, no reply within the wait, another reply or a broken stream), so that a
    // failure is not shown as "nothing found".
    std::optional<std::vector<SearchEntry>> search(const SearchQuery& query);
    // SURL mode 4 without its fields (`memo_text_probe_request`): true only when the server
    // answers RESL, which one that knows memo text search never does to it. Anything else (no
    // connection, a closed connection, no reply in time, another reply) shows nothing.
    bool lacks_memo_text_search();

    // Any thread: ends a running exchange (its socket is shut down) and fails later ones.
    void cancel();

    // The subscriber id of this browser's notice connection: commits and deletes then send
    // CLID with it first, so that the server does not tell this browser of its own change.
    // Client thread, before the exchange.
    void set_subscriber_id(std::optional<std::uint32_t> id) { subscriber_id_ = id; }

private:
    bool connect(int reply_wait);
    // A new connection: TCP, then TLS and its certificate's verdict, then AUTH with the
    // token (when the access has them). False when it cannot be used (the access says why).
    bool open_new(int reply_wait);
    // Closes the connection, or keeps it for the next exchange when it is TLS and whole.
    void disconnect();
    // Sends the request and reads its reply (false: none within the wait). A DENY makes the
    // client log in and send the request again, once. Stream errors raise IOException.
    bool ask(const tarn::Chunk& request, int wait, tarn::Chunk& reply);
    tarn::SocketStream& stream() { return *stream_; }

    // Sends CLID when a subscriber id is set (never answered).
    void name_committer();

    std::string host_;
    int port_;
    std::shared_ptr<ShareAccess> access_;
    std::optional<std::uint32_t> subscriber_id_;
    std::atomic<bool> cancelled_{false};
    std::mutex stream_mutex_;  // guards the pointer, for `cancel` from another thread
    std::unique_ptr<tarn::SocketStream> stream_;
    bool whole_ = false;  // the last exchange ended with its reply: the connection may be kept
};

}  // namespace share
