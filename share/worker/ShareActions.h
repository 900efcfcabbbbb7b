#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace memo {
class LocalMemoStore;
class StoreHost;
}  // namespace memo

namespace share {

class ShareMailbox;
class ShareRequestQueue;
struct Notices;

// What the user-interface thread does around the share worker, over the local memo store.
// The private area is the host's `is_private`. UI thread only.

// Queues a copy of every modified package of the store's cache that is not in the private
// area, as one commit request (each copy with its package's revision); clears the modified
// flag of private ones only: a shared package stays modified until the server stored it,
// and a copy queued earlier for the same page is replaced. Logs "CommitObjectPackage\n".
// Returns the number of packages queued.
std::size_t CommitObjectPackage(memo::LocalMemoStore& store, const memo::StoreHost& host,
                                ShareRequestQueue& queue);

// A tab finished loading a page: `addresses` are the top document's address and, in order,
// every frame's (empty ones are skipped). When any of them is private nothing is asked;
// otherwise logs "AddSearch\n" and queues one query per address: with a local package its
// time minus 5 minutes (its time as it is when that is the server's) and whether it holds
// objects, else the unset time and false.
// Returns the number of addresses asked for (a query already waiting counts).
std::size_t query_loaded_page(memo::LocalMemoStore& store, const memo::StoreHost& host,
                              const std::vector<std::string>& addresses, ShareRequestQueue& queue);

// The notice connection announced notices (`ShareMailbox::take_notices`). `open_addresses`
// are the addresses of the open tabs and frames that are not private (the set given to
// `NoticeConnection::set_addresses`). Queues a query, as for a loaded page, for every open
// address when `notices.ask_all`, else for each changed page that is open, unless its local
// package has a server's time later than the change's; such a query asks for copies from the
// change's second on, as a second change within one second has the time of the first.
// The worker then fetches what is newer and announces packages as usual. Private addresses
// are never asked. Returns the number of addresses asked for.
std::size_t query_noticed_pages(memo::LocalMemoStore& store, const memo::StoreHost& host,
                                const Notices& notices, const std::vector<std::string>& open_addresses,
                                ShareRequestQueue& queue);

// The worker announced received packages or stored commits: takes them from the mailbox,
// applies the commits with `apply_commit` and merges the packages into the store with
// `apply_received`; the store's change notice tells every view. Returns the number of
// packages and commits applied.
std::size_t apply_received_packages(ShareMailbox& mailbox, memo::LocalMemoStore& store);

}  // namespace share
