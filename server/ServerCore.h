#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/fs/FileSystem.h"
#include "foundation/net/Lock.h"
#include "foundation/stream/Chunk.h"
#include "foundation/tls/TlsContext.h"
#include "server/AccessGate.h"
#include "server/AccessPolicy.h"
#include "server/ChangeListener.h"
#include "server/ConnectionState.h"
#include "server/FilePackageStore.h"
#include "server/LocalMessageCenter.h"
#include "server/MessageCenter.h"
#include "server/PackageStore.h"
#include "server/ServerSettings.h"
#include "server/StoreUri.h"

namespace server {

// The server's state: settings, package store and message center, and the dispatch of
// requests onto them. Any thread may call. The settings (and the file store and local
// messages) are guarded by the one store lock; it is never held while a socket is read or
// written (replies are built from copies) nor while a package file is read, written or
// synced, nor during a database round trip.
class ServerCore {
public:
    // `data_folder` holds vantord.xml, user.xml and account.xml. The stores are files (the
    // package folder of the settings, account.xml) and memory with user.xml until `use_stores`.
    explicit ServerCore(std::string data_folder, tarn::FileSystem& fs = tarn::FileSystem::real());

    // Reads vantord.xml, then user.xml. A missing or broken settings file keeps the
    // defaults (and leaves the user list empty), as at the very first start.
    void load();
    // Writes vantord.xml, then (only if that worked) what the message center keeps.
    bool save();
    // Serves from other stores (a database's, named by `uri`) from now on; call before serving.
    void use_stores(std::unique_ptr<PackageStore> packages, std::unique_ptr<MessageCenter> messages,
                    std::unique_ptr<AccountStore> accounts, const StoreUri& uri);
    // The store served from, as windows may show it: "files", or the URI with its password
    // masked.
    std::string store_shown() const;

    // Protected mode for this run (the command line), over the setting; nullopt follows
    // the setting. Call before serving.
    void set_protected_mode(std::optional<bool> for_this_run) {
        gate_.set_protected_mode_override(for_this_run);
    }
    bool protected_mode() const { return gate_.protected_mode(); }

    // The connection is served now (any thread): a request of it other than LOGN and AUTH
    // is dispatched, not refused with DENY. Nothing is told.
    bool serves(ConnectionState& connection) { return gate_.access(connection) == Access::Open; }
    // The longest request the connection may send now: `max_request` once it is served, far
    // less while every request of it (but a login) would be refused.
    std::uint64_t request_limit(ConnectionState& connection) {
        return gate_.admitted(connection) ? max_request() : kRefusedRequestLimit;
    }
    static constexpr std::uint64_t kRefusedRequestLimit = 64 * 1024;
    // Called once (on the refusing thread, under a lock of the core: it must only hand the
    // news on) when protected mode first refused a client; at once when that happened
    // already. Null: nobody. Any thread; once this returns the old listener is not called.
    void set_refusal_listener(std::function<void()> listener) {
        gate_.set_refusal_listener(std::move(listener));
    }
    // The accounts of the store served from.
    AccountStore& accounts() { return gate_.accounts(); }

    // Serves TLS with `context` from now on (call before serving): a connection whose first
    // byte opens a TLS handshake is encrypted; plain connections from other machines are
    // refused unless `plain_everywhere`.
    void use_tls(std::unique_ptr<tarn::TlsContext> context, bool plain_everywhere);
    // The server's TLS context; null without TLS.
    const tarn::TlsContext* tls() const { return tls_.get(); }

    // Answers one request, or nullopt for a request that gets no reply (an unknown tag).
    // `connection` carries what earlier requests of the same connection said (see
    // ConnectionState), the committer's subscriber id among them: the change listener
    // leaves that subscriber out of the notice of its commit or delete. The access gate
    // answers LOGN and AUTH and refuses a connection that may not be served with DENY. A
    // connection served as a user acts as that user only: the sender of its messages, the
    // poller of its messages, and the author whose rights a commit or delete has
    // (OwnershipRule). A store that cannot answer now gives ERRO. Throws IOException for a malformed request:
    // the connection is then ended.
    std::optional<tarn::Chunk> handle(tarn::Chunk& request, ConnectionState& connection);
    // A request alone on its connection.
    std::optional<tarn::Chunk> handle(tarn::Chunk& request);

    // Told of every stored commit, delete and message from now on (null: nobody). Set
    // before the server serves; the listener outlives the serving. Not with a database
    // store: every server on it hears every change from the database (PgChangeFeed), its
    // own too, which through here would be told twice.
    void set_change_listener(ChangeListener* listener) { listener_ = listener; }

    // Makes sure every stored change outlives the process; false when some could not be.
    bool save_all_cache();
    // Removes what interrupted writes left in the package folder (at start-up).
    std::size_t remove_temporary_files();
    PackageStore& packages() { return *packages_; }
    MessageCenter& messages() { return *messages_; }
    // The file store, while it serves; null after `use_stores`.
    FilePackageStore* file_packages() { return file_packages_; }

    // Settings: read under the lock by every operation, changed under it (settings dialog).
    ServerSettings settings() const;
    void set_settings(const ServerSettings& settings);

    // The request size limit, read by every new connection without taking the lock.
    std::uint64_t max_request() const { return max_request_.load(std::memory_order_relaxed); }

    const std::string& data_folder() const { return data_folder_; }
    tarn::Lock& store_lock() { return store_lock_; }

private:
    std::optional<tarn::Chunk> dispatch(tarn::Chunk& request, ConnectionState& connection);
    tarn::Chunk on_query(tarn::Chunk& request);
    tarn::Chunk on_fetch(tarn::Chunk& request, ConnectionState& connection);
    std::optional<tarn::Chunk> on_commit(tarn::Chunk& request, ConnectionState& connection);
    tarn::Chunk on_delete(tarn::Chunk& request, ConnectionState& connection);
    // Tells the listener that the package of `address` changed, with its stored time.
    void report_change(const std::string& address, std::optional<std::uint32_t> committer);
    tarn::Chunk on_search(tarn::Chunk& request);
    tarn::Chunk on_user_list();
    tarn::Chunk on_message_send(tarn::Chunk& request, const ConnectionState& connection);
    tarn::Chunk on_message_poll(tarn::Chunk& request, const ConnectionState& connection);
    // The rule of a connection served as a user: its commits and deletes are judged by
    // OwnershipRule (and a refusal logged); empty for a connection without a user.
    PackageStore::ChangeCheck ownership_check(const ConnectionState& connection, const std::string& address);

    std::string data_folder_;
    mutable tarn::Lock store_lock_;
    ServerSettings settings_;
    std::unique_ptr<PackageStore> packages_;
    std::unique_ptr<MessageCenter> messages_;
    FilePackageStore* file_packages_ = nullptr;     // packages_, while it is the file store
    LocalMessageCenter* local_messages_ = nullptr;  // messages_, while it is the local one
    std::string store_shown_ = StoreUri::kFiles;
    ChangeListener* listener_ = nullptr;
    std::atomic<std::uint64_t> max_request_{ServerSettings::kDefaultMaxRequest};
    AccessGate gate_;
    std::unique_ptr<tarn::TlsContext> tls_;
};

}  // namespace server
