#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/fs/FileSystem.h"
#include "foundation/net/Lock.h"
#include "foundation/stream/Chunk.h"
#include "server/ChangeListener.h"
#include "server/MessageStore.h"
#include "server/PackageStore.h"
#include "server/ServerSettings.h"
#include "server/UserList.h"

namespace server {

// The server's state: settings, package store, user list and message store, all guarded by
// the one store lock, and the dispatch of requests onto them. Any thread may call; the
// lock is never held while a socket is read or written (replies are built from copies) nor
// while a package file is read, written or synced.
class ServerCore {
public:
    // `data_folder` holds vantord.xml and user.xml.
    explicit ServerCore(std::string data_folder, tarn::FileSystem& fs = tarn::FileSystem::real());

    // Reads vantord.xml, then user.xml. A missing or broken settings file keeps the
    // defaults (and leaves the user list empty), as at the very first start.
    void load();
    // Writes vantord.xml, then (only if that worked) user.xml, under the store lock.
    bool save();

    // Answers one request, or nullopt for a request that gets no reply (an unknown tag).
    // Throws IOException for a malformed request: the connection is then ended. `committer`
    // is the subscriber id a CLID named on the request's connection: the change listener
    // leaves that subscriber out of the notice of a commit or a delete.
    std::optional<tarn::Chunk> handle(tarn::Chunk& request,
                                      std::optional<std::uint32_t> committer = std::nullopt);

    // Told of every stored commit, delete and message from now on (null: nobody). Set
    // before the server serves; the listener outlives the serving.
    void set_change_listener(ChangeListener* listener) { listener_ = listener; }

    // Writes every cached package its file does not hold yet; false when some could not be.
    bool save_all_cache();
    // Removes what interrupted writes left in the package folder (at start-up).
    std::size_t remove_temporary_files();
    PackageStore& packages() { return packages_; }

    // Settings: read under the lock by every operation, changed under it (settings dialog).
    ServerSettings settings() const;
    void set_settings(const ServerSettings& settings);

    // The request size limit, read by every new connection without taking the lock.
    std::uint64_t max_request() const { return max_request_.load(std::memory_order_relaxed); }

    const std::string& data_folder() const { return data_folder_; }
    tarn::Lock& store_lock() { return store_lock_; }

private:
    tarn::Chunk on_query(tarn::Chunk& request);
    std::optional<tarn::Chunk> on_fetch(tarn::Chunk& request);
    std::optional<tarn::Chunk> on_commit(tarn::Chunk& request, std::optional<std::uint32_t> committer);
    tarn::Chunk on_delete(tarn::Chunk& request, std::optional<std::uint32_t> committer);
    // Tells the listener that the package of `address` changed, with its stored time.
    void report_change(const std::string& address, std::optional<std::uint32_t> committer);
    tarn::Chunk on_search(tarn::Chunk& request);
    tarn::Chunk on_user_list();
    tarn::Chunk on_message_send(tarn::Chunk& request);
    tarn::Chunk on_message_poll(tarn::Chunk& request);

    std::string data_folder_;
    mutable tarn::Lock store_lock_;
    ServerSettings settings_;
    PackageStore packages_;
    UserList users_;
    MessageStore messages_;
    ChangeListener* listener_ = nullptr;
    std::atomic<std::uint64_t> max_request_{ServerSettings::kDefaultMaxRequest};
};

}  // namespace server
