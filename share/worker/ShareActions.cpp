#include "share/worker/ShareActions.h"

#include <algorithm>

#include "foundation/stream/DebugLog.h"
#include "memo/Clock.h"
#include "memo/LocalMemoStore.h"
#include "memo/StoreHost.h"
#include "share/worker/ShareMailbox.h"
#include "share/worker/ShareRequestQueue.h"

namespace share {

namespace {

// A local package asks only for server copies more than this much newer, so that the
// small clock differences between machines do not make every page fetch its own memo back.
constexpr memo::Time kQueryMargin = 5 * 60;

}  // namespace

std::size_t CommitObjectPackage(memo::LocalMemoStore& store, const memo::StoreHost& host,
                                ShareRequestQueue& queue) {
    tarn::dlog() << "CommitObjectPackage\n";
    std::vector<std::unique_ptr<memo::MemoPackage>> changed;
    for (memo::MemoPackage* package : store.cached()) {
        if (!package->modified) continue;
        // A private page is never shared, so it has nothing left to send. A shared one stays
        // modified until the server has stored it (see `apply_received_packages`).
        if (host.is_private(package->address)) {
            package->modified = false;
            continue;
        }
        auto copy = std::make_unique<memo::MemoPackage>();
        copy->assign(*package);
        copy->revision = package->revision;
        changed.push_back(std::move(copy));
    }
    std::size_t count = changed.size();
    queue.enqueue_commit(std::move(changed));
    return count;
}

namespace {

// The query for one address, from its local package when there is one.
AddressQuery query_for(memo::LocalMemoStore& store, const std::string& address) {
    AddressQuery query{address, memo::unset_time(), false};
    if (const memo::MemoPackage* local = store.package_for(address, false)) {
        // A time the server gave needs no margin: both clocks are the server's.
        query.reference_time = local->time - (local->time_from_server ? 0 : kQueryMargin);
        query.has_objects = local->object_count() > 0;
    }
    return query;
}

}  // namespace

std::size_t query_loaded_page(memo::LocalMemoStore& store, const memo::StoreHost& host,
                              const std::vector<std::string>& addresses, ShareRequestQueue& queue) {
    std::vector<const std::string*> asked;
    for (const std::string& address : addresses) {
        if (address.empty()) continue;
        if (host.is_private(address)) return 0;
        asked.push_back(&address);
    }
    if (asked.empty()) return 0;
    tarn::dlog() << "AddSearch\n";
    for (const std::string* address : asked) queue.enqueue_query(query_for(store, *address));
    return asked.size();
}

std::size_t query_noticed_pages(memo::LocalMemoStore& store, const memo::StoreHost& host,
                                const Notices& notices, const std::vector<std::string>& open_addresses,
                                ShareRequestQueue& queue) {
    std::size_t asked = 0;
    for (const std::string& address : open_addresses) {
        if (address.empty() || host.is_private(address)) continue;
        AddressQuery query = query_for(store, address);
        if (!notices.ask_all) {
            auto change = std::find_if(notices.changed.begin(), notices.changed.end(),
                                       [&](const PackageChange& c) { return c.address == address; });
            if (change == notices.changed.end()) continue;
            // Times are whole seconds: a second change within the second of the copy held
            // here has the same time, so only a later copy is known to be newer.
            const memo::MemoPackage* local = store.package_for(address, false);
            if (local != nullptr && local->time_from_server && !local->modified && local->time > change->time)
                continue;
            // The server sends only copies newer than the reference: ask for the noticed one.
            query.reference_time = std::min(query.reference_time, change->time - 1);
        }
        queue.enqueue_query(std::move(query));
        ++asked;
    }
    return asked;
}

std::size_t apply_received_packages(ShareMailbox& mailbox, memo::LocalMemoStore& store) {
    std::vector<std::unique_ptr<memo::MemoPackage>> received = mailbox.take_packages();
    std::vector<CommitOutcome> commits = mailbox.take_commits();
    for (const CommitOutcome& commit : commits) store.apply_commit(*commit.stored, commit.sent);
    if (received.empty()) return commits.size();
    std::vector<const memo::MemoPackage*> view;
    view.reserve(received.size());
    for (const auto& package : received) view.push_back(package.get());
    store.apply_received(view);
    return received.size() + commits.size();
}

}  // namespace share
