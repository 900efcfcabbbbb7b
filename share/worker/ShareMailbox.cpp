/*
 * Each member takes the one mutex only for its own read, write, swap or exchange, so no lock is
 * held while another lock or a poster call runs. The queues and the notices are emptied by
 * swapping them with fresh empty ones: a taker gets everything that arrived before, and later
 * arrivals go into the new container. The setters that report a change let callers announce only
 * real changes.
 */
#include "share/worker/ShareMailbox.h"

#include <algorithm>
#include <utility>

namespace share {

ShareStatus ShareMailbox::status() const {
    std::lock_guard guard(mutex_);
    return status_;
}

bool ShareMailbox::set_status(ShareStatus status) {
    std::lock_guard guard(mutex_);
    // Returning false on an unchanged status is what lets the worker's `set_status` skip posting a
    // status change.
    if (status_ == status) return false;
    status_ = status;
    return true;
}

ShareSettings ShareMailbox::settings() const {
    std::lock_guard guard(mutex_);
    return settings_;
}

void ShareMailbox::set_settings(ShareSettings settings) {
    std::lock_guard guard(mutex_);
    settings_ = std::move(settings);
}

void ShareMailbox::add_package(std::unique_ptr<memo::MemoPackage> package) {
    // A null package is dropped before the lock is taken.
    if (!package) return;
    std::lock_guard guard(mutex_);
    packages_.push_back(std::move(package));
}

std::vector<std::unique_ptr<memo::MemoPackage>> ShareMailbox::take_packages() {
    std::lock_guard guard(mutex_);
    std::vector<std::unique_ptr<memo::MemoPackage>> taken;
    taken.swap(packages_);
    return taken;
}

void ShareMailbox::add_commit(CommitOutcome outcome) {
    // An outcome without a stored package is not queued, since `apply_received_packages`
    // dereferences `stored` for each commit it takes.
    if (!outcome.stored) return;
    std::lock_guard guard(mutex_);
    commits_.push_back(std::move(outcome));
}

std::vector<CommitOutcome> ShareMailbox::take_commits() {
    std::lock_guard guard(mutex_);
    std::vector<CommitOutcome> taken;
    taken.swap(commits_);
    return taken;
}

void ShareMailbox::add_messages(const std::vector<InstantMessage>& messages) {
    if (messages.empty()) return;
    // Only the newest kMessageLimit survive, so older ones are never copied in.
    std::size_t fresh = std::min(messages.size(), kMessageLimit);
    std::lock_guard guard(mutex_);
    messages_.insert(messages_.begin(), messages.begin(),
                     messages.begin() + static_cast<std::ptrdiff_t>(fresh));
    // Example: 8 messages listed and a poll of 5 gives 13 after the insert; the resize keeps the
    // 10 newest, dropping the 3 oldest earlier ones.
    if (messages_.size() > kMessageLimit) messages_.resize(kMessageLimit);
}

std::vector<InstantMessage> ShareMailbox::messages() const {
    std::lock_guard guard(mutex_);
    return messages_;
}

LiveState ShareMailbox::live_state() const {
    std::lock_guard guard(mutex_);
    return live_state_;
}

bool ShareMailbox::set_live_state(LiveState state) {
    std::lock_guard guard(mutex_);
    // The exchange returns the previous state, so the result is true only when it differed from
    // the new one.
    return std::exchange(live_state_, state) != state;
}

std::optional<std::uint32_t> ShareMailbox::subscriber_id() const {
    std::lock_guard guard(mutex_);
    return subscriber_id_;
}

void ShareMailbox::set_subscriber_id(std::optional<std::uint32_t> id) {
    std::lock_guard guard(mutex_);
    subscriber_id_ = id;
}

void ShareMailbox::add_change(PackageChange change) {
    std::lock_guard guard(mutex_);
    // A linear search by address. Example: listed at time 100, a change at 90 keeps 100 and one at
    // 120 raises it to 120; the entry keeps its place in the list.
    for (PackageChange& listed : notices_.changed) {
        if (listed.address != change.address) continue;
        listed.time = std::max(listed.time, change.time);
        return;
    }
    notices_.changed.push_back(std::move(change));
}

void ShareMailbox::add_ask_all() {
    std::lock_guard guard(mutex_);
    notices_.ask_all = true;
}

void ShareMailbox::add_message_waiting() {
    std::lock_guard guard(mutex_);
    notices_.message_waiting = true;
}

Notices ShareMailbox::take_notices() {
    std::lock_guard guard(mutex_);
    // Swapping in a default `Notices` leaves no changes and both flags false.
    return std::exchange(notices_, Notices{});
}

}  // namespace share
