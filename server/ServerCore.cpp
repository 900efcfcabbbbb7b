/*
 * Answers each request of a connection. The gate screens it first and may answer it itself;
 * otherwise `dispatch` picks a handler by tag. Handlers work on a package store and message
 * center, file-based in the data folder until `use_stores` swaps in others. `store_lock_` guards
 * the settings and the store swap, and is handed to the file stores too. When the connection has a
 * user, commits and deletes are judged by an OwnershipRule, and each stored change is then
 * reported to the listener.
 */
#include "server/ServerCore.h"

#include <cstdio>

#include "foundation/net/ScopedLock.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/util/ShiftJis.h"
#include "server/AccessPolicy.h"
#include "server/FileAccountStore.h"
#include "server/OwnershipRule.h"
#include "server/StoreUnavailable.h"
#include "share/protocol/Access.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

namespace server {

namespace {
const char kSettingsFile[] = "vantord.xml";
const char kUsersFile[] = "user.xml";
}  // namespace

// `settings_.cache_path` is set before the package store is given the settings. The raw pointers
// keep typed access to the file stores for `load` and `remove_temporary_files`, and are cleared
// once `use_stores` replaces them.
ServerCore::ServerCore(std::string data_folder, tarn::FileSystem& fs)
    : data_folder_(std::move(data_folder)), gate_(std::make_unique<FileAccountStore>(data_folder_)) {
    settings_.cache_path = data_folder_ + "/Memo";
    auto files = std::make_unique<FilePackageStore>(settings_, store_lock_, fs);
    file_packages_ = files.get();
    packages_ = std::move(files);
    auto local = std::make_unique<LocalMessageCenter>(store_lock_, data_folder_ + "/" + kUsersFile);
    local_messages_ = local.get();
    messages_ = std::move(local);
}

void ServerCore::load() {
    tarn::ScopedLock lock(store_lock_);
    // On a failed read the rest is skipped: the request limit, the gate settings and the message
    // file keep what they had.
    if (!load_server_settings(data_folder_ + "/" + kSettingsFile, settings_)) {
        tarn::dlog() << "Failed to Load Setting\n";
        return;
    }
    max_request_ = settings_.max_request;
    gate_.set_protected_setting(settings_.protected_mode);
    // `token_days` counts days: 7 gives a lifetime of 168 hours.
    gate_.set_token_lifetime(std::chrono::hours(24) * settings_.token_days);
    if (local_messages_ != nullptr) local_messages_->load();
}

// Once the file stores are gone, `load` no longer reads a message file and
// `remove_temporary_files` answers 0. Only the masked form of the URI is kept, for display.
void ServerCore::use_stores(std::unique_ptr<PackageStore> packages, std::unique_ptr<MessageCenter> messages,
                            std::unique_ptr<AccountStore> accounts, const StoreUri& uri) {
    tarn::ScopedLock lock(store_lock_);
    gate_.use_accounts(std::move(accounts));
    packages_ = std::move(packages);
    messages_ = std::move(messages);
    file_packages_ = nullptr;
    local_messages_ = nullptr;
    store_shown_ = uri.masked();
}

// The gate learns only whether a context was given, plus the `plain_everywhere` choice.
void ServerCore::use_tls(std::unique_ptr<tarn::TlsContext> context, bool plain_everywhere) {
    tls_ = std::move(context);
    gate_.set_tls(tls_ != nullptr, plain_everywhere);
}

std::string ServerCore::store_shown() const {
    tarn::ScopedLock lock(store_lock_);
    return store_shown_;
}

std::size_t ServerCore::remove_temporary_files() {
    return file_packages_ != nullptr ? file_packages_->remove_temporary_files() : 0;
}

// Settings are written first; when that fails, messages are not saved.
bool ServerCore::save() {
    tarn::ScopedLock lock(store_lock_);
    if (!save_server_settings(data_folder_ + "/" + kSettingsFile, settings_)) return false;
    return messages_->save();
}

ServerSettings ServerCore::settings() const {
    tarn::ScopedLock lock(store_lock_);
    return settings_;
}

// Derives the same values as `load`, so new settings take effect without a reload.
void ServerCore::set_settings(const ServerSettings& settings) {
    tarn::ScopedLock lock(store_lock_);
    settings_ = settings;
    max_request_ = settings_.max_request;
    gate_.set_protected_setting(settings_.protected_mode);
    gate_.set_token_lifetime(std::chrono::hours(24) * settings_.token_days);
}

// Flushes packages only; settings and messages are written by `save`.
bool ServerCore::save_all_cache() { return packages_->flush(); }

// A request outside any connection gets a default state that lives for this request alone.
std::optional<tarn::Chunk> ServerCore::handle(tarn::Chunk& request) {
    ConnectionState alone;
    return handle(request, alone);
}

// StoreUnavailable from the gate or any handler becomes the error reply here; other exceptions
// reach the caller.
std::optional<tarn::Chunk> ServerCore::handle(tarn::Chunk& request, ConnectionState& connection) {
    try {
        if (auto answered = gate_.screen(request, connection)) return answered;
        return dispatch(request, connection);
    } catch (const StoreUnavailable& e) {
        // Nothing was acknowledged that was not stored; the client tries again later.
        tarn::dlog() << "store unavailable: " << e.what() << "\n";
        return share::error_reply();
    }
}

// A tag with no case answers nullopt: no reply chunk is sent.
std::optional<tarn::Chunk> ServerCore::dispatch(tarn::Chunk& request, ConnectionState& connection) {
    switch (request.tag()) {
    case share::tag::QURL:
        tarn::dlog() << tarn::sjis_literal("QURLコマンドを受信\n");
        return on_query(request);
    case share::tag::GMEM:
        tarn::dlog() << tarn::sjis_literal("GMEMコマンドを受信\n");
        return on_fetch(request, connection);
    case share::tag::CMEM:
        tarn::dlog() << tarn::sjis_literal("CMEMコマンドを受信しました\n");
        return on_commit(request, connection);
    case share::tag::DMEM:
        tarn::dlog() << tarn::sjis_literal("DMEMコマンドを受信しました\n");
        return on_delete(request, connection);
    case share::tag::SURL:
        tarn::dlog() << tarn::sjis_literal("SURLコマンドを受信しました\n");
        return on_search(request);
    case share::tag::QUSR:
        tarn::dlog() << tarn::sjis_literal("QUSRコマンドを受信しました\n");
        return on_user_list();
    case share::tag::IMSG:
        tarn::dlog() << tarn::sjis_literal("IMSGコマンドを受信しました\n");
        return on_message_send(request, connection);
    case share::tag::QMSG:
        tarn::dlog() << tarn::sjis_literal("QMSGコマンドを受信しました\n");
        return on_message_poll(request, connection);
    default:
        return std::nullopt;
    }
}

tarn::Chunk ServerCore::on_query(tarn::Chunk& request) {
    share::AddressQuery query = share::read_address_query(request);
    bool found = false;
    // Found only when the stored package is newer than the client's reference time and, unless the
    // query says the client has objects, holds at least one. Example: reference 100, stored time
    // 150, 0 objects: found only when `has_objects` is set.
    if (auto package = packages_->summary(query.address))
        found = package->time > query.reference_time && (query.has_objects || package->object_count > 0);
    tarn::dlog() << (found ? "1" : "0") << " findflg\n";
    return share::query_reply(found);
}

tarn::Chunk ServerCore::on_fetch(tarn::Chunk& request, ConnectionState& connection) {
    std::string address = share::read_text_request(request);
    // A failed fetch says nothing about what a following commit is based on.
    connection.forget();
    std::optional<PackageStore::Fetched> package = packages_->fetch(address);
    if (!package) {
        // A missing package still records a base of kNoPackage, so a commit after it is judged
        // against "no package" and merged if one was stored meanwhile.
        connection.fetched(address, kNoPackage);
        return share::error_reply();
    }
    connection.fetched(address, package->version);
    // The bytes are the package's own chunk, exactly what writing a copy would give.
    tarn::Chunk reply(share::tag::AMEM);
    reply.payload().write(package->bytes->data(), package->bytes->size());
    tarn::dlog() << address << tarn::sjis_literal("を送信しました\n");
    return reply;
}

void ServerCore::report_change(const std::string& address, std::optional<std::uint32_t> committer) {
    if (listener_ == nullptr) return;
    try {
        // A page never stored has nothing to report (a delete of an unknown address).
        if (auto stored = packages_->summary(address))
            listener_->package_changed(address, stored->time, committer);
    } catch (const std::exception& e) {
        // The change is stored all the same: its answer must not be lost with the notice.
        tarn::dlog() << "change not reported: " << e.what() << "\n";
    }
}

std::optional<tarn::Chunk> ServerCore::on_commit(tarn::Chunk& request, ConnectionState& connection) {
    std::optional<PackageVersion> base;
    try {
        memo::MemoPackage package;
        if (!share::read_package(request, package)) return share::error_reply();
        // Read before `forget` below, which clears it.
        base = connection.base_of(package.address);
        // The client's package no longer names a stored version: a further commit on this
        // connection without a fetch is merged.
        connection.forget();
        // Only a stored package is acknowledged: the client keeps its change and sends it
        // again.
        if (!packages_->commit(package, base, connection.committer,
                               ownership_check(connection, package.address)))
            return share::error_reply();
        tarn::dlog() << tarn::sjis_literal("コミット完了\n");
        report_change(package.address, connection.committer);
        return share::ack_reply();
    } catch (const StoreUnavailable&) {
        throw;
    } catch (const std::exception&) {
        tarn::dlog() << "Unknown Error\n";
        return std::nullopt;
    }
}

tarn::Chunk ServerCore::on_delete(tarn::Chunk& request, ConnectionState& connection) {
    std::string address = share::read_text_request(request);
    if (!packages_->remove(address, connection.committer, ownership_check(connection, address)))
        return share::error_reply();
    report_change(address, connection.committer);
    return share::ack_reply();
}

tarn::Chunk ServerCore::on_search(tarn::Chunk& request) {
    share::SearchQuery query = share::read_search(request);
    return share::search_reply(packages_->search(query));
}

PackageStore::ChangeCheck ServerCore::ownership_check(const ConnectionState& connection,
                                                      const std::string& address) {
    // Without a user the check is empty, which the store takes as allowing everything. Otherwise
    // the closure owns copies of the rule and address, so it does not depend on the connection
    // state after this returns. A null result means a delete, judged by `delete_refusal` against
    // the stored package.
    if (!connection.user) return {};
    return [rule = OwnershipRule(*connection.user), address](const memo::MemoPackage* stored,
                                                             const memo::MemoPackage* result) {
        std::optional<std::string> refusal =
            result != nullptr ? rule.commit_refusal(stored, *result) : rule.delete_refusal(*stored);
        if (refusal) tarn::dlog() << "refused a change of " << address << ": " << *refusal << "\n";
        return !refusal;
    };
}

tarn::Chunk ServerCore::on_user_list() {
    // With accounts, the names a message can reach are the accounts'.
    if (gate_.accounts_exist()) return share::user_list_reply(gate_.accounts().names());
    return share::user_list_reply(messages_->users());
}

tarn::Chunk ServerCore::on_message_send(tarn::Chunk& request, const ConnectionState& connection) {
    share::InstantMessage message = share::read_message_send(request);
    // A user sends in its own name only.
    if (connection.user) message.sender = *connection.user;
    messages_->send(message);
    // The listener hears of the message only after the center took it, under the recipient as the
    // sender named it.
    if (listener_ != nullptr) listener_->message_waiting(message.recipient);
    return share::ack_reply();
}

tarn::Chunk ServerCore::on_message_poll(tarn::Chunk& request, const ConnectionState& connection) {
    std::string name = share::read_text_request(request);
    // A user is handed its own messages, whatever name it asks for.
    if (connection.user) name = *connection.user;
    // An empty name gets the empty answer without asking the center. `keep_days` is read through
    // `settings()`, so under the store lock.
    if (name.empty()) return share::no_messages_reply();
    const int keep_days = settings().keep_msg;
    return share::message_list_reply(messages_->poll(name, keep_days));
}

}  // namespace server
