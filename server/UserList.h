#pragma once

#include <string>
#include <vector>

#include "memo/Clock.h"

namespace server {

// The user names the server has seen polling, each with the time of its last poll. A name
// is forgotten 30 days after its last poll. Caller holds the store lock.
class UserList {
public:
    static constexpr memo::Time kForgetAfter = 30 * 24 * 60 * 60;

    struct Entry {
        std::string name;  // compared byte for byte
        memo::Time last_seen;
    };

    // Registers a poll of `name` (now) and forgets names unseen for 30 days.
    void seen(const std::string& name);
    // Takes a name seen at `last_seen` from another list: the later time wins, a new name
    // goes last. Forgets nothing.
    void merge(const std::string& name, memo::Time last_seen);
    // Every non-empty name, in list order.
    std::vector<std::string> names() const;
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

    // `user.xml`: reading replaces the list; after a failure ("Failed to Load Setting" in
    // the debug log) the entries read so far stay. Only the date of a time survives.
    bool load(const std::string& path);
    bool save(const std::string& path) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace server
