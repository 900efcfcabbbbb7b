/*
 * Keeps the visited addresses as records sorted by time, oldest first, with `addresses_` as a set
 * of the same addresses for fast lookup. RecordVisit either moves an existing record to its new
 * time or inserts a new one and expires the records that are too old. The remove functions keep
 * the set and the list in step. Every change that alters the history calls the listeners through
 * notify.
 */
#include "browser/history/AddressHistory.h"

#include <algorithm>
#include <limits>

namespace pelko {

namespace {

// The latest time whose record is more than kKeepDays whole days old at `now`: an age of
// kKeepDays + 1 days or more.
std::int64_t expiry_cutoff(std::int64_t now) {
    // kAge is kKeepDays + 1 whole days in seconds.
    constexpr std::int64_t kAge = (AddressHistory::kKeepDays + 1) * AddressHistory::kSecondsPerDay;
    // Prevents `now - kAge` from underflowing for very early times. The cutoff is then the lowest
    // value, so nearly nothing expires.
    if (now < std::numeric_limits<std::int64_t>::min() + kAge)
        return std::numeric_limits<std::int64_t>::min();
    return now - kAge;
}

}  // namespace

void AddressHistory::RecordVisit(const std::string& address, std::int64_t time, std::int64_t now) {
    // The set answers in constant time, so the linear search runs only for an address that is
    // known.
    if (addresses_.count(address) != 0) {
        auto found = std::find_if(records_.begin(), records_.end(),
                                  [&](const VisitRecord& record) { return record.address == address; });
        VisitRecord record = std::move(*found);
        records_.erase(found);
        record.time = now;
        // The record is reinserted at the sorted place for its new time.
        insert_sorted(std::move(record));
    } else {
        addresses_.insert(address);
        insert_sorted(VisitRecord{address, time});
        // Sorted by time, the records too old to keep are a prefix of the list.
        const std::int64_t cutoff = expiry_cutoff(now);
        // The first record newer than the cutoff. Everything before it goes, including the record
        // just inserted if its time is that old.
        auto keep = std::find_if(records_.begin(), records_.end(),
                                 [cutoff](const VisitRecord& record) { return record.time > cutoff; });
        // The addresses are erased from the set while the iterators are still valid, before the
        // records are erased.
        for (auto it = records_.begin(); it != keep; ++it) addresses_.erase(it->address);
        records_.erase(records_.begin(), keep);
    }
    notify();
}

void AddressHistory::insert_sorted(VisitRecord record) {
    // upper_bound places a record after those with an equal time, so among ties the latest
    // inserted is listed first by recent.
    auto at = std::upper_bound(records_.begin(), records_.end(), record.time,
                               [](std::int64_t time, const VisitRecord& other) { return time < other.time; });
    records_.insert(at, std::move(record));
}

void AddressHistory::reserve(std::size_t count) {
    records_.reserve(count);
    addresses_.reserve(count);
}

void AddressHistory::ClearAddressHistory() {
    records_.clear();
    addresses_.clear();
    notify();
}

bool AddressHistory::remove_address(const std::string& address) {
    auto found = std::find_if(records_.begin(), records_.end(),
                              [&](const VisitRecord& record) { return record.address == address; });
    if (found == records_.end()) return false;
    addresses_.erase(found->address);
    records_.erase(found);
    notify();
    return true;
}

std::size_t AddressHistory::remove_if(const std::function<bool(const VisitRecord&)>& selected) {
    // stable_partition keeps the records that stay in time order and moves the selected ones to
    // the end.
    auto end = std::stable_partition(records_.begin(), records_.end(),
                                     [&](const VisitRecord& record) { return !selected(record); });
    const std::size_t removed = static_cast<std::size_t>(records_.end() - end);
    for (auto it = end; it != records_.end(); ++it) addresses_.erase(it->address);
    records_.erase(end, records_.end());
    // Listeners hear only of real removals. RecordVisit and ClearAddressHistory always notify.
    if (removed > 0) notify();
    return removed;
}

std::vector<std::string> AddressHistory::recent(std::size_t count) const {
    std::vector<std::string> list;
    // Walks from the back, so the newest addresses come first.
    for (auto it = records_.rbegin(); it != records_.rend() && list.size() < count; ++it)
        list.push_back(it->address);
    return list;
}

std::size_t AddressHistory::add_listener(Listener listener) {
    listeners_.emplace_back(next_listener_, std::move(listener));
    // Ids only increase and are never reused, so a removed id cannot match a later listener.
    return next_listener_++;
}

void AddressHistory::remove_listener(std::size_t id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void AddressHistory::notify() const {
    // Listeners are called in the order they were added.
    for (const auto& [id, listener] : listeners_) listener();
}

}  // namespace pelko
