/*
 * Tracks subscribers, the package addresses each one watches and the user each one serves, so that
 * a change or a waiting message marks the affected subscribers and queues each of them once.
 * addresses_ maps an address to slots (member, watch index), and each watch records its slot
 * position; link and unlink keep the two in step. package_changed, message_waiting and
 * notices_lost mark members and queue them. take_ready drains the queue, and take_notices turns a
 * member's marks into notice bytes and clears them. The boolean results are true when the ready
 * queue was empty before.
 */
#include "server/SubscriptionIndex.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "foundation/stream/Chunk.h"
#include "share/protocol/Replies.h"

namespace server {

namespace {

// Serialises the chunk into memory with write_chunk and appends its bytes.
void append(std::string& out, const tarn::Chunk& chunk) {
    tarn::MemoryStream bytes;
    tarn::write_chunk(bytes, chunk);
    out.append(bytes.bytes());
}

}  // namespace

SubscriptionIndex::SubscriptionIndex(const Limits& limits) : limits_(limits) {}

SubscriptionIndex::~SubscriptionIndex() = default;

share::SubscriptionStatus SubscriptionIndex::admit(const share::Subscription& subscription,
                                                   std::size_t bytes) const {
    // The full check comes first, so a full server reports ServerFull even for an oversized
    // subscription. Exceeding max_bytes is also reported as TooManyAddresses.
    if (members_.size() >= limits_.max_subscribers) return share::SubscriptionStatus::ServerFull;
    if (subscription.addresses.size() > limits_.max_addresses || bytes > limits_.max_bytes)
        return share::SubscriptionStatus::TooManyAddresses;
    return share::SubscriptionStatus::Subscribed;
}

SubscriptionIndex::Member& SubscriptionIndex::add(Id id, const share::Subscription& subscription) {
    // The member is held by a unique_ptr, so its address stays fixed for the slots and users_
    // entries that point to it.
    auto owned = std::make_unique<Member>();
    Member& member = *owned;
    member.id = id;
    members_.emplace(id, std::move(owned));
    link(member, subscription);
    return member;
}

SubscriptionIndex::Member* SubscriptionIndex::find(Id id) {
    auto it = members_.find(id);
    return it == members_.end() ? nullptr : it->second.get();
}

share::SubscriptionStatus SubscriptionIndex::replace(Member& member, const share::Subscription& subscription,
                                                     std::size_t bytes) {
    if (subscription.addresses.size() > limits_.max_addresses || bytes > limits_.max_bytes)
        return share::SubscriptionStatus::TooManyAddresses;
    // A change not yet written stays pending for an address the new set keeps.
    std::unordered_map<std::string, memo::Time> pending;
    for (const Member::Watch& watch : member.watches)
        if (watch.dirty) pending.emplace(*watch.address, watch.time);
    unlink(member);
    link(member, subscription);
    for (Member::Watch& watch : member.watches) {
        auto it = pending.find(*watch.address);
        if (it == pending.end()) continue;
        watch.dirty = true;
        watch.time = it->second;
        ++member.dirty;
    }
    return share::SubscriptionStatus::Subscribed;
}

void SubscriptionIndex::remove(Member& member) {
    unlink(member);
    // Dropping the id here keeps a removed member out of the next take_ready batch.
    if (member.queued) std::erase(ready_, member.id);
    members_.erase(member.id);
}

void SubscriptionIndex::link(Member& member, const share::Subscription& subscription) {
    member.user = subscription.user;
    if (!member.user.empty()) users_[member.user].push_back(&member);
    std::unordered_set<std::string_view> seen;
    member.watches.reserve(subscription.addresses.size());  // bounded by `max_addresses`
    for (const std::string& address : subscription.addresses) {
        // Duplicates in one subscription are skipped, so [a, a, b] gives two watches. `seen` holds
        // views into the subscription's own strings.
        if (!seen.insert(address).second) continue;
        auto& [key, slots] = *addresses_.try_emplace(address).first;
        // The watch keeps a pointer to the map's key and its index in that address's slots; the
        // slot points back through the watch index.
        member.watches.push_back({&key, slots.size(), 0, false});
        slots.push_back({&member, member.watches.size() - 1});
    }
}

void SubscriptionIndex::unlink(Member& member) {
    for (const Member::Watch& watch : member.watches) {
        auto it = addresses_.find(*watch.address);
        std::vector<Slot>& slots = it->second;
        // The last slot takes the place of this one: removal costs the same for every address.
        Slot& moved = slots.back();
        slots[watch.position] = moved;
        moved.member->watches[moved.watch].position = watch.position;
        slots.pop_back();
        if (slots.empty()) addresses_.erase(it);
    }
    member.watches.clear();
    member.watches.shrink_to_fit();
    member.dirty = 0;
    if (!member.user.empty()) {
        auto it = users_.find(member.user);
        std::erase(it->second, &member);
        if (it->second.empty()) users_.erase(it);
    }
}

// Returns true only when this member made the ready queue non-empty.
bool SubscriptionIndex::queue(Member& member) {
    if (member.queued) return false;
    member.queued = true;
    ready_.push_back(member.id);
    return ready_.size() == 1;
}

bool SubscriptionIndex::package_changed(const std::string& address, memo::Time time,
                                        std::optional<Id> committer) {
    auto it = addresses_.find(address);
    if (it == addresses_.end()) return false;
    bool wake = false;
    for (const Slot& slot : it->second) {
        Member& member = *slot.member;
        // The committer is not told of its own change.
        if (committer && member.id == *committer) continue;
        Member::Watch& watch = member.watches[slot.watch];
        // A second change before the notice is written keeps the later time: a watch dirty at 7
        // that gets a change at 5 stays at 7.
        watch.time = watch.dirty ? std::max(watch.time, time) : time;
        if (!watch.dirty) {
            watch.dirty = true;
            ++member.dirty;
        }
        wake |= queue(member);
    }
    return wake;
}

bool SubscriptionIndex::message_waiting(const std::string& user) {
    if (user.empty()) return false;
    auto it = users_.find(user);
    if (it == users_.end()) return false;
    bool wake = false;
    for (Member* member : it->second) {
        member->message = true;
        wake |= queue(*member);
    }
    return wake;
}

bool SubscriptionIndex::notices_lost() {
    bool wake = false;
    for (auto& [id, member] : members_) {
        member->resync = true;
        wake |= queue(*member);
    }
    return wake;
}

std::vector<SubscriptionIndex::Id> SubscriptionIndex::take_ready() {
    std::vector<Id> taken;
    // Swapping leaves ready_ empty, so members queued meanwhile form the next batch. Ids removed
    // in between are skipped by find.
    taken.swap(ready_);
    for (Id id : taken)
        if (Member* member = find(id)) member->queued = false;
    return taken;
}

void SubscriptionIndex::take_notices(Member& member, std::string& out) {
    if (member.resync) {
        // A resync replaces the per-address notices, but a waiting message is still announced
        // after it. Every mark is cleared either way.
        append(out, share::resync_notice());
    } else if (member.dirty > 0) {
        for (const Member::Watch& watch : member.watches)
            if (watch.dirty) share::append_package_change_notice(out, *watch.address, watch.time);
    }
    if (member.message) append(out, share::message_waiting_notice());
    for (Member::Watch& watch : member.watches) watch.dirty = false;
    member.dirty = 0;
    member.resync = false;
    member.message = false;
}

}  // namespace server
