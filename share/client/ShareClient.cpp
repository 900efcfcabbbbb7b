#include "share/client/ShareClient.h"

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/ShiftJis.h"
#include "memo/Clock.h"
#include "memo/MemoPackage.h"
#include "memo/StoreAddress.h"
#include "share/protocol/Exchange.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

namespace share {

namespace {

// Log lines are Shift_JIS like every text of the system.
struct LogLines {
    std::string received = tarn::to_sjis("\t受信成功\n");
    std::string no_file = tarn::to_sjis("\tファイルがなかったようです。\n");
    std::string deleted = tarn::to_sjis("削除に成功しました\n");
};

const LogLines& lines() {
    static const LogLines instance;
    return instance;
}

// Whether a reply's package is the page asked about. A server (or anyone who answers on its
// port) that names another page would have that page's memo written from a reply.
bool same_page(const memo::MemoPackage& reply, const memo::MemoPackage& asked) {
    if (memo::store_key(reply.address) == memo::store_key(asked.address)) return true;
    tarn::dlog() << "Reply for another page dropped: " << reply.address << "\n";
    return false;
}

// The package of an AMEM reply in a fresh package; null when unreadable.
std::unique_ptr<memo::MemoPackage> received_package(tarn::Chunk& reply) {
    auto package = std::make_unique<memo::MemoPackage>();
    if (!read_package(reply, *package)) return nullptr;
    return package;
}

}  // namespace

ShareClient::ShareClient(std::string host, int port) : host_(std::move(host)), port_(port) {}

ShareClient::~ShareClient() = default;

void ShareClient::cancel() {
    cancelled_ = true;
    stream_.shutdown();
}

bool ShareClient::connect(int reply_wait) {
    if (cancelled_) return false;
    try {
        if (!stream_.bind_any()) return false;
    } catch (const tarn::IOException&) {
        return false;
    }
    // A server that stops in the middle of a reply fails the exchange after the reply wait
    // instead of holding this thread (the worker or the user-interface thread) forever.
    stream_.set_receive_timeout(reply_wait);
    if (!stream_.connect_timed(host_, port_, kConnectTimeout) || cancelled_) {
        stream_.close();
        return false;
    }
    return true;
}

void ShareClient::disconnect() { stream_.close(); }

void ShareClient::name_committer() {
    if (subscriber_id_) send_request(stream_, client_id_request(*subscriber_id_));
}

ShareClient::QueryResult ShareClient::query(const AddressQuery& query) {
    QueryResult result;
    if (!connect(kShortReplyWait)) return result;
    try {
        send_request(stream_, address_query_request(query));
        tarn::Chunk reply;
        if (receive_reply(stream_, kShortReplyWait, reply) && reply_is(reply, {tag::RURL})) {
            result.found = read_query_reply(reply);
            result.success = true;
        }
    } catch (const tarn::IOException& e) {
        tarn::dlog() << e.what() << "\n";
        result = {};
    }
    disconnect();
    return result;
}

std::unique_ptr<memo::MemoPackage> ShareClient::fetch(std::string_view address) {
    std::unique_ptr<memo::MemoPackage> package;
    if (!connect(kShortReplyWait)) return package;
    try {
        send_request(stream_, package_fetch_request(address));
        tarn::Chunk reply;
        if (receive_reply(stream_, kShortReplyWait, reply)) {
            if (reply.tag() == tag::AMEM) {
                package = received_package(reply);
                if (package) {
                    package->last_receive = memo::now();
                    tarn::dlog() << lines().received;
                }
            } else if (reply.tag() == tag::ERRO) {
                tarn::dlog() << lines().no_file;
            }
        }
    } catch (const tarn::IOException&) {
        package.reset();
    }
    disconnect();
    return package;
}

ShareClient::CommitResult ShareClient::commit(memo::MemoPackage& package) {
    CommitResult result;
    if (!connect(kShortReplyWait)) return result;
    tarn::dlog() << "Commit Start\n";
    try {
        name_committer();
        send_request(stream_, package_fetch_request(package.address));
        tarn::Chunk reply;
        if (receive_reply(stream_, kShortReplyWait, reply)) {
            if (reply.tag() == tag::AMEM) {
                if (auto server = received_package(reply); server && same_page(*server, package)) {
                    package.merge_server_copy(*server);
                    result.merged = true;
                }
            }
            send_request(stream_, package_commit_request(package));
            if (receive_reply(stream_, kShortReplyWait, reply) && reply_is(reply, {tag::ACKM})) {
                tarn::dlog() << "Commit Success\n";
                result.success = true;
                // The stored copy carries the server's time; without it the page would
                // look older than the server's copy and be fetched again at every visit.
                send_request(stream_, package_fetch_request(package.address));
                if (receive_reply(stream_, kShortReplyWait, reply) && reply.tag() == tag::AMEM) {
                    result.stored = received_package(reply);
                    if (result.stored && !same_page(*result.stored, package)) result.stored.reset();
                    if (result.stored) result.stored->last_receive = memo::now();
                }
            }
        }
    } catch (const tarn::IOException&) {
        // A commit acknowledged before the connection failed was stored all the same.
    }
    disconnect();
    return result;
}

bool ShareClient::delete_package(std::string_view address) {
    bool success = false;
    if (!connect(kShortReplyWait)) return false;
    try {
        name_committer();
        send_request(stream_, package_delete_request(address));
        tarn::Chunk reply;
        if (receive_reply(stream_, kShortReplyWait, reply) && reply_is(reply, {tag::ACKM})) {
            tarn::dlog() << lines().deleted;
            success = true;
        }
    } catch (const tarn::IOException&) {
        success = false;
    }
    disconnect();
    return success;
}

bool ShareClient::poll(std::string_view user_name, std::vector<InstantMessage>& messages) {
    bool success = false;
    if (!connect(kLongReplyWait)) return false;
    try {
        send_request(stream_, message_poll_request(user_name));
        tarn::Chunk reply;
        if (receive_reply(stream_, kLongReplyWait, reply) && reply_is(reply, {tag::RMSG})) {
            messages = read_message_list_reply(reply);
            success = true;
        }
    } catch (const tarn::IOException&) {
        success = false;
    }
    disconnect();
    return success;
}

std::vector<std::string> ShareClient::user_list() {
    std::vector<std::string> names;
    if (!connect(kLongReplyWait)) return names;
    try {
        send_request(stream_, user_list_request());
        tarn::Chunk reply;
        if (receive_reply(stream_, kLongReplyWait, reply) && reply_is(reply, {tag::USRL}))
            names = read_user_list_reply(reply);
    } catch (const tarn::IOException&) {
        names.clear();
    }
    disconnect();
    return names;
}

bool ShareClient::send_message(const InstantMessage& message) {
    bool success = false;
    if (!connect(kLongReplyWait)) return false;
    try {
        send_request(stream_, message_send_request(message));
        tarn::Chunk reply;
        success = receive_reply(stream_, kLongReplyWait, reply) && reply_is(reply, {tag::ACKM});
    } catch (const tarn::IOException&) {
        success = false;
    }
    disconnect();
    return success;
}

std::optional<std::vector<SearchEntry>> ShareClient::search(const SearchQuery& query) {
    std::optional<std::vector<SearchEntry>> entries;
    if (!connect(kLongReplyWait)) return entries;
    try {
        send_request(stream_, search_request(query));
        tarn::Chunk reply;
        if (receive_reply(stream_, kLongReplyWait, reply) && reply_is(reply, {tag::RESL}))
            entries = read_search_reply(reply);
    } catch (const tarn::IOException&) {
        entries.reset();
    }
    disconnect();
    return entries;
}

bool ShareClient::lacks_memo_text_search() {
    bool lacks = false;
    if (!connect(kLongReplyWait)) return lacks;
    try {
        send_request(stream_, memo_text_probe_request());
        tarn::Chunk reply;
        lacks = receive_reply(stream_, kLongReplyWait, reply) && reply_is(reply, {tag::RESL});
    } catch (const tarn::IOException&) {
        lacks = false;
    }
    disconnect();
    return lacks;
}

}  // namespace share
