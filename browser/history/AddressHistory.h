#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace pelko {

// One visited address and the time of its last visit (seconds since 1970-01-01 UTC).
// The address is Shift_JIS like every text of the model.
struct VisitRecord {
    std::string address;
    std::int64_t time = 0;

    bool operator==(const VisitRecord&) const = default;
};

// The address history: one record per address, oldest visit first. It feeds the address
// box's list and suggestions and the history panel. The clock is the caller's: every
// operation that needs the present takes it as `now`. User-interface thread only.
class AddressHistory {
public:
    // A record whose age has more whole days than this is dropped when an address is added.
    static constexpr std::int64_t kKeepDays = 30;
    static constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

    using Listener = std::function<void()>;

    // A visit: a known address takes `now` and moves behind every record of the same or an
    // earlier time; a new one is added with `time`, after which the records more than
    // kKeepDays whole days older than `now` go. The list stays sorted by time, and records
    // of equal time keep the order they were added in.
    void RecordVisit(const std::string& address, std::int64_t time, std::int64_t now);

    // Empties the history.
    void ClearAddressHistory();

    // Removes the first (oldest) record of the address; false when there is none.
    bool remove_address(const std::string& address);
    // Removes every record the predicate selects; answers how many went.
    std::size_t remove_if(const std::function<bool(const VisitRecord&)>& selected);

    // Room for `count` records in all (a load that knows how many it brings).
    void reserve(std::size_t count);

    const std::vector<VisitRecord>& records() const { return records_; }
    bool empty() const { return records_.empty(); }
    std::size_t size() const { return records_.size(); }

    // The `count` most recent addresses, newest first.
    std::vector<std::string> recent(std::size_t count) const;

    // Listeners run after every change (a visit, a removal, the clearing), in the order they
    // were added. A listener must not add or remove listeners.
    std::size_t add_listener(Listener listener);
    void remove_listener(std::size_t id);

private:
    void insert_sorted(VisitRecord record);
    void notify() const;

    std::vector<VisitRecord> records_;
    std::unordered_set<std::string> addresses_;  // the addresses of records_, for lookups
    std::vector<std::pair<std::size_t, Listener>> listeners_;
    std::size_t next_listener_ = 1;
};

}  // namespace pelko
