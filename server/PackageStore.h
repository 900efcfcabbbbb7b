#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memo/MemoPackage.h"
#include "share/protocol/SearchEntry.h"
#include "share/protocol/SearchQuery.h"

namespace server {

// Names one stored state of one page's package: it changes with every commit and delete of
// that page, so a commit can tell whether the package it was based on is still the stored
// one. Only compared for equality, and only for one address; 0 is "no package".
using PackageVersion = std::uint64_t;
constexpr PackageVersion kNoPackage = 0;

// One memo package per page address, as the server keeps them: a folder of package files
// (`FilePackageStore`) or a database shared by several servers (`PgPackageStore`).
//
// Threads: every member may be called from any thread at any time.
// Failures: a store that cannot answer now throws `StoreUnavailable` (the request is
// answered ERRO); `commit` and `remove` answer false when the change could not be stored.
// A change counts as stored only once it would survive a crash of this process.
class PackageStore {
public:
    virtual ~PackageStore() = default;

    // What a query needs of a stored package.
    struct Summary {
        memo::Time time = 0;
        std::size_t object_count = 0;
    };
    // The stored package's "PACK" chunk, as a fetch sends it, and its version.
    struct Fetched {
        std::shared_ptr<const std::string> bytes;
        PackageVersion version = kNoPackage;
    };

    // The stored package of an address; nullopt when there is none (an empty address has none).
    virtual std::optional<Summary> summary(const std::string& address) = 0;
    virtual std::optional<Fetched> fetch(const std::string& address) = 0;
    // Who made a change, for its notice: the subscriber id a CLID named on the connection.
    using Committer = std::optional<std::uint32_t>;

    // Judges a change before anything is stored, atomically with it: the stored package
    // (null when there is none) and what would be stored in its place (after a merge; null
    // for a delete). False refuses the change: nothing is stored and `commit` or `remove`
    // answer false. Empty: everything is allowed.
    using ChangeCheck = std::function<bool(const memo::MemoPackage* stored, const memo::MemoPackage* result)>;

    // Stores a received package, dated now. `base` is the version the committing client
    // merged before it committed (its fetch on the same connection), nullopt when unknown.
    // When the stored package is no longer `base`, another commit came in between: the
    // stored package is merged into the received one as the browser merges (its changes
    // since its last receive win, the rest follows the stored one), and that is stored.
    // A store shared by several servers announces the change to all of them, naming
    // `committer`.
    virtual bool commit(const memo::MemoPackage& package, std::optional<PackageVersion> base,
                        Committer committer, const ChangeCheck& check) = 0;
    bool commit(const memo::MemoPackage& package, std::optional<PackageVersion> base, Committer committer) {
        return commit(package, base, committer, {});
    }
    // Empties the stored package of an address and dates it now (it stays, empty); true
    // when there is none.
    virtual bool remove(const std::string& address, Committer committer, const ChangeCheck& check) = 0;
    bool remove(const std::string& address, Committer committer) { return remove(address, committer, {}); }
    // Packages holding objects: by time distance (modes 0-2), by text in the address, ASCII
    // letters without case (mode 3), or by memo text (mode 4: text box lines, with
    // kSearchAuthors author names too; memo text matches first, each group newest first, at
    // most max_results of them). Any other mode finds nothing.
    virtual std::vector<share::SearchEntry> search(const share::SearchQuery& query) = 0;
    // Makes sure every change is where it survives this process (at the end). False when
    // some could not be written.
    virtual bool flush() = 0;

    // A copy of the stored package, read from `fetch`; null when there is none.
    std::unique_ptr<memo::MemoPackage> copy_of(const std::string& address);
};

}  // namespace server
