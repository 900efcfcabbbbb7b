#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "memo/Clock.h"
#include "share/protocol/Subscription.h"
#include "share/protocol/SubscriptionReply.h"

namespace server {

// Who watches what, and which notices each subscriber has yet to get: the subscription
// index is address -> subscribers (and user name -> subscribers), so a change costs the
// subscribers of its address, never a scan of all. Each subscriber keeps its pending notices
// coalesced and bounded by construction: one mark per watched address (with the newest
// time), a message bit and a resync bit; a change seen twice before it is written is one
// notice.
//
// Not thread-safe: the notifier thread's lock guards every call. Holds no sockets: the
// notifier asks for a subscriber's notices as bytes when its connection can take them.
class SubscriptionIndex {
public:
    using Id = std::uint32_t;

    struct Limits {
        std::size_t max_subscribers = 0;
        std::size_t max_addresses = 0;
        // Largest SUBS payload taken: the addresses a subscriber holds stay within it.
        std::size_t max_bytes = 0;
    };

    // One subscriber's set and pending notices. Owned by the index; valid until `remove`.
    struct Member {
        struct Watch {
            const std::string* address = nullptr;  // the index's key
            std::size_t position = 0;              // of this watch among the address's slots
            memo::Time time = 0;                   // of the newest change not yet written
            bool dirty = false;
        };
        Id id = 0;
        std::string user;
        std::vector<Watch> watches;
        std::size_t dirty = 0;  // watches marked dirty
        bool message = false;
        bool resync = false;
        bool queued = false;  // in the ready list
    };

    explicit SubscriptionIndex(const Limits& limits);
    ~SubscriptionIndex();
    SubscriptionIndex(const SubscriptionIndex&) = delete;
    SubscriptionIndex& operator=(const SubscriptionIndex&) = delete;

    const Limits& limits() const { return limits_; }

    // Whether a new subscriber with this set (its SUBS payload `bytes` long) is admitted:
    // ServerFull at `max_subscribers`, TooManyAddresses over `max_addresses` or `max_bytes`.
    share::SubscriptionStatus admit(const share::Subscription& subscription, std::size_t bytes) const;
    // Adds a subscriber that `admit` let in, under an id that `contains` denies.
    Member& add(Id id, const share::Subscription& subscription);
    bool contains(Id id) const { return members_.count(id) > 0; }
    // A later SUBS of a subscriber: replaces its set (marks of addresses it keeps stay) or,
    // TooManyAddresses, leaves the set as it was.
    share::SubscriptionStatus replace(Member& member, const share::Subscription& subscription,
                                      std::size_t bytes);
    // The subscriber leaves; its pending notices go with it.
    void remove(Member& member);
    Member* find(Id id);
    std::size_t size() const { return members_.size(); }

    // Marks each true when the ready list was empty before: the caller wakes the notifier.
    // The subscribers watching `address`, except `committer`'s.
    bool package_changed(const std::string& address, memo::Time time, std::optional<Id> committer);
    // The subscribers of the user name (never the empty name).
    bool message_waiting(const std::string& user);
    // Every subscriber.
    bool notices_lost();

    // The subscribers marked since the last call, each once.
    std::vector<Id> take_ready();
    bool has_notices(const Member& member) const {
        return member.resync || member.dirty > 0 || member.message;
    }
    // Appends the member's pending notices to `out` as wire chunks and clears them: RSYN
    // (which stands for every PCHG), else a PCHG per changed address; then MWAT.
    void take_notices(Member& member, std::string& out);

private:
    struct Slot {
        Member* member;
        std::size_t watch;
    };

    void link(Member& member, const share::Subscription& subscription);
    void unlink(Member& member);
    bool queue(Member& member);

    const Limits limits_;
    std::unordered_map<Id, std::unique_ptr<Member>> members_;
    std::unordered_map<std::string, std::vector<Slot>> addresses_;
    std::unordered_map<std::string, std::vector<Member*>> users_;
    std::vector<Id> ready_;
};

}  // namespace server
