#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fs/FileSystem.h"
#include "memo/ChangeNotice.h"
#include "memo/LocalMemoIndex.h"
#include "memo/MemoPackage.h"
#include "memo/PackageCache.h"
#include "memo/PackageWriter.h"
#include "memo/StoreAddress.h"
#include "memo/StoreHost.h"

namespace memo {

// The browser's memos: one package file per page in the memo folder, and the packages in
// use in a memory cache. A whole memo that is deleted leaves a deletion record (a package
// without objects, dated at the deletion) for one day. A package leaves the cache only
// after its file was written; a file that cannot be read is moved into "damaged" inside
// the memo folder, never deleted. Which pages have changes the server has not stored yet
// (`MemoPackage::modified`) outlives the cache and the run (`UnsentList.h`).
//
// Every change of a package is announced with `changed` (or, for what only the file needs,
// `rewrite`): the key's generation goes up, subscribers of the change notice hear of it from
// the main loop, and the package's file (with the unsent list) is written within a second,
// off the user-interface thread, so a crash loses at most the last second of work. Pages
// without a memo file are remembered, so asking about them again costs no disk access.
//
// With a search index (`Options::search_index`), every package file written or removed is
// handed to the memo folder's `LocalMemoIndex` once the file holds it, from whichever thread
// wrote it; the index does its work on a thread of its own.
// UI thread only.
class LocalMemoStore {
public:
    static constexpr Time kCacheLifetime = 2 * 60;
    static constexpr Time kDeletionLifetime = 24 * 60 * 60;
    // A change reaches its file this long after it was made, at the latest (when the disk
    // works); failed writes are tried again this often.
    static constexpr unsigned kWriteDelayMs = 1000;
    // A page found without a memo file is taken for one without memos this long (seconds)
    // before the disk is asked again.
    static constexpr Time kMissLifetime = 30;
    using Generation = ChangeNotice::Generation;

    struct Options {
        bool search_index = false;  // keep the memo folder's search index (the browser does)
    };

    // Removes what interrupted writes left in the folder; reads which pages were left unsent.
    LocalMemoStore(std::string folder, StoreHost& host, tarn::FileSystem& fs, Options options);
    LocalMemoStore(std::string folder, StoreHost& host, tarn::FileSystem& fs = tarn::FileSystem::real())
        : LocalMemoStore(std::move(folder), host, fs, Options{}) {}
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
    // The one rule of removing an object (a delete, an erase, an undone add, a clear): the
    // object leaves its package as a local change, dated now and counted, and a package left
    // without objects is the deletion of the page's memo (`drop_package`).
    void remove_object(MemoPackage& package, const MemoObject* object);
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
    // unmodified one (or one with the server's time of the same second) becomes a mirror of
    // the received one and takes its (the server's) time; a modified one merges it (`merge_server_copy`) and stays modified, so no local
    // change is lost. Packages of private pages are never written from a reply.
    void apply_received(const std::vector<const MemoPackage*>& received);
    // Applies a commit the server stored: `stored` is its copy (its `revision` the local
    // revision the commit sent), `sent` the ids of the objects the commit sent. Unchanged
    // since, the local package becomes that copy, takes its time and is no longer modified;
    // changed since, it keeps every local change, stays modified, and gains the objects
    // others stored. A private page's is ignored.
    void apply_commit(const MemoPackage& stored, const std::vector<ObjectId>& sent);

    // The package of `address` changed (its objects, or what they show): its generation goes
    // up, subscribers hear of it, its file is written soon.
    void changed(std::string_view address);
    // Only the package's file needs writing again (a new thumbnail): nobody is told.
    void rewrite(std::string_view address);
    // The generation of the memos of `address` (its store key); 0 when they never changed.
    Generation generation(std::string_view address) const { return notice_.generation(store_key(address)); }
    // Subscribers hear the store key of every change, from the main loop.
    [[nodiscard]] ChangeNotice::Subscription subscribe(ChangeNotice::Handler handler) {
        return notice_.subscribe(std::move(handler));
    }
    // Writes what changed now (normally a moment after the change) and waits for it.
    void flush_now();

    // The cached packages, in the order they entered the cache.
    std::vector<MemoPackage*> cached() const;
    const std::string& folder() const { return cache_.folder(); }
    // The memo folder's search index; null without one. Lives as long as the store.
    LocalMemoIndex* search_index() const { return index_.get(); }

private:
    MemoPackage* load_file(const std::string& store_address);
    void expire_cache();
    void mark_unsaved(std::string_view key);
    void schedule_write(unsigned delay_ms);
    void schedule_notice();
    // Hands every package whose file is behind to the writer, and the unsent list when it
    // changed; notes what the writer finished. True when something is still not on disk.
    bool write_changes();
    void take_written();
    // Writes an entry's package now and hands the file to the search index.
    bool save(PackageCache::Entry& entry);
    std::vector<std::string> unsent_keys() const;

    StoreHost& host_;
    mutable PackageCache cache_;
    // Store addresses of unsent packages that are not cached: marked modified again when
    // their file is loaded.
    std::set<std::string, std::less<>> unsent_;
    bool sharing_ = true;
    ChangeNotice notice_;
    // Store keys known to have no file, with when that was found: the disk is not asked
    // again for a while (pages without memos are looked up at every scroll and drag), or
    // until the store makes one. A file put into the folder from outside (a synchronised
    // folder) is seen after kMissLifetime. Bounded: forgotten past kMaxMisses.
    static constexpr std::size_t kMaxMisses = 4096;
    std::map<std::string, Time, std::less<>> misses_;
    // Before the writer: the writer's last writes, at its end, still reach the index.
    std::unique_ptr<LocalMemoIndex> index_;
    PackageWriter writer_;
    // The unsent list as the file holds it, or as last handed to the writer.
    std::vector<std::string> unsent_written_;
    std::uint64_t unsent_version_ = 0;
    bool write_scheduled_ = false;
    bool notice_scheduled_ = false;
    // Cleared when the store goes, so that a task still scheduled finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace memo
