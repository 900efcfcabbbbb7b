#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "memo/MemoPackage.h"
#include "memo/PackageCache.h"
#include "memo/StoreHost.h"

namespace memo {

// The browser's memos: one package file per page in the memo folder, and the packages in
// use in a memory cache. A whole memo that is deleted leaves a deletion record (a package
// without objects, dated at the deletion) for one day. A package leaves the cache only
// after its file was written; a file that cannot be read is moved into "damaged" inside
// the memo folder, never deleted. Which pages have changes the server has not stored yet
// (`MemoPackage::modified`) outlives the cache and the run (`UnsentList.h`). UI thread only.
class LocalMemoStore {
public:
    static constexpr Time kCacheLifetime = 2 * 60;
    static constexpr Time kDeletionLifetime = 24 * 60 * 60;

    // Removes what interrupted writes left in the folder; reads which pages were left unsent.
    LocalMemoStore(std::string folder, StoreHost& host, tarn::FileSystem& fs = tarn::FileSystem::real());
    ~LocalMemoStore();
    LocalMemoStore(const LocalMemoStore&) = delete;
    LocalMemoStore& operator=(const LocalMemoStore&) = delete;

    // See `memo::store_address`.
    static std::string store_address(std::string_view address);
    // The file of a store address in the memo folder (a UTF-8 path).
    std::string package_path(std::string_view store_address) const;

    // The package of a page: from the cache, else from its file, else (with `create`) a
    // new one. Null for an empty address, or when there is none and `create` is false.
    MemoPackage* package_for(std::string_view address, bool create);
    // Deletes the memo of a page: empties the package, dates it now, writes the deletion
    // record and, outside the private area, queues the deletion on the server.
    void drop_package(MemoPackage& package);
    // Writes every cached package with an address; failures are logged, the rest go on.
    // Then records the pages still unsent (modified and not private, cached or not). False
    // when some package or that record could not be written (the package stays cached).
    bool save_all();
    // Whether changes are meant for a server (one is set). Only then is a page left unsent
    // recorded: pages changed while no server was set are not sent when one is set later.
    // On by default.
    void set_sharing(bool sharing) { sharing_ = sharing; }
    // Loads the packages left unsent by an earlier run (or by the cache) into the cache,
    // modified, so that the next `CommitObjectPackage` sends them. Returns how many.
    std::size_t load_unsent();
    // Merges packages delivered by the share client: a missing one is created, an older
    // unmodified one becomes a mirror of the received one and takes its (the server's)
    // time; a modified one merges it (`merge_server_copy`) and stays modified, so no local
    // change is lost. Redraws the active view.
    void apply_received(const std::vector<const MemoPackage*>& received);
    // Applies a commit the server stored: `stored` is its copy (its `revision` the local
    // revision the commit sent), `sent` the ids of the objects the commit sent. Unchanged
    // since, the local package becomes that copy, takes its time and is no longer modified;
    // changed since, it keeps every local change, stays modified, and gains the objects
    // others stored. Does not redraw.
    void apply_commit(const MemoPackage& stored, const std::vector<ObjectId>& sent);
    // Redraws the active view (after commits were applied).
    void redraw();

    // The cached packages, in the order they entered the cache.
    std::vector<MemoPackage*> cached() const;
    const std::string& folder() const { return cache_.folder(); }

private:
    MemoPackage* load_file(const std::string& store_address);
    void expire_cache();

    StoreHost& host_;
    mutable PackageCache cache_;
    // Store addresses of unsent packages that are not cached: marked modified again when
    // their file is loaded.
    std::set<std::string, std::less<>> unsent_;
    bool sharing_ = true;
};

}  // namespace memo
