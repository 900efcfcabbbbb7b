/*
 * Holds one state entry per handler, together with the counts derived from those states. Handlers
 * report each step of a connection in turn: opened, request_arrived, replied (repeating), then
 * closed or accept_failed. The listener calls add_handlers, cut_overdue, take_ended and stop.
 * Every count changes only through `count` and `move`, which keeps the counts equal to the states.
 */
#include "server/ConnectionRoster.h"

#include <algorithm>

namespace server {

void ConnectionRoster::count(State state, int delta) {
    // Closing is counted in none of the three, so a cut connection leaves `open_` at once, before
    // its handler notices.
    if (state == State::Accepting) waiting_ += delta;
    if (state == State::Reading || state == State::Working) open_ += delta;
    if (state == State::Ended) ended_ += delta;
}

void ConnectionRoster::move(Entry& entry, State to) {
    count(entry.state, -1);
    count(to, +1);
    entry.state = to;
}

ConnectionRoster::Entry* ConnectionRoster::find(Id id) {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

int ConnectionRoster::handlers_to_add() const {
    // For example, with min_waiting 8, target 32, cap 100, max_waiting 64, 5 waiting and 150
    // handlers: the budget is 100+64-150=14, and min(32-5, 14) gives 14 new handlers.
    if (stopping_ || waiting_ >= limits_.min_waiting) return 0;
    int budget = limits_.max_connections + limits_.max_waiting - handlers();
    return std::max(0, std::min(limits_.waiting_target - waiting_, budget));
}

std::vector<ConnectionRoster::Id> ConnectionRoster::add_handlers() {
    std::vector<Id> added;
    for (int n = handlers_to_add(); n > 0; --n) {
        Id id = next_id_++;
        entries_.emplace(id, Entry{});  // Accepting
        count(State::Accepting, +1);
        added.push_back(id);
    }
    return added;
}

void ConnectionRoster::remove(Id id) {
    if (Entry* entry = find(id)) {
        count(entry->state, -1);
        entries_.erase(id);
    }
}

std::vector<ConnectionRoster::Id> ConnectionRoster::take_ended() {
    std::vector<Id> ended;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.state == State::Ended) {
            ended.push_back(it->first);
            count(State::Ended, -1);
            // `erase` returns the next iterator, so the loop stays valid while it removes entries.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

std::vector<ConnectionRoster::Id> ConnectionRoster::cut_overdue(Clock::time_point now) {
    std::vector<Id> cut;
    for (auto& [id, entry] : entries_) {
        // Only Reading connections time out. A Working one is never cut here, however long its
        // answer takes.
        if (entry.state == State::Reading && entry.deadline <= now) {
            move(entry, State::Closing);
            cut.push_back(id);
        }
    }
    return cut;
}

std::optional<ConnectionRoster::Clock::time_point> ConnectionRoster::next_deadline() const {
    std::optional<Clock::time_point> earliest;
    for (const auto& [id, entry] : entries_)
        if (entry.state == State::Reading && (!earliest || entry.deadline < *earliest))
            earliest = entry.deadline;
    return earliest;
}

std::vector<ConnectionRoster::Id> ConnectionRoster::stop() {
    // Once set, `stopping_` stops new handlers, makes `opened` refuse connections and makes
    // `closed` and `accept_failed` end their handlers. Accepting handlers are not listed.
    stopping_ = true;
    std::vector<Id> cut;
    for (auto& [id, entry] : entries_) {
        if (entry.state == State::Reading || entry.state == State::Working) {
            move(entry, State::Closing);
            cut.push_back(id);
        }
    }
    return cut;
}

ConnectionRoster::Admission ConnectionRoster::opened(Id id, Clock::time_point now,
                                                     const std::function<bool(Id)>& has_input) {
    Admission admission;
    Entry* self = find(id);
    // Unknown, not Accepting, or stopping: `serve` stays false.
    if (self == nullptr || self->state != State::Accepting || stopping_) return admission;
    if (open_ >= limits_.max_connections) {
        // Longest waiting first; one whose request is already arriving is spared while an
        // idle one is left, so a real client is not closed for a silent one.
        std::vector<std::pair<Clock::time_point, Id>> reading;
        // Every deadline is the last step plus the same request_time, so the earliest deadline
        // belongs to the connection that has waited longest.
        for (const auto& [other, entry] : entries_)
            if (entry.state == State::Reading) reading.emplace_back(entry.deadline, other);
        // At the cap with no Reading connection there is no one to cut, so the new connection is
        // refused.
        if (reading.empty()) return admission;  // every open connection is being answered
        std::sort(reading.begin(), reading.end());
        Id victim = reading.front().second;
        auto idle =
            std::find_if(reading.begin(), reading.end(), [&](const auto& r) { return !has_input(r.second); });
        // The first idle entry in deadline order replaces the default victim. The default is used
        // only when every Reading connection has input waiting.
        if (idle != reading.end()) victim = idle->second;
        // Moving the victim to Closing frees one place in `open_`, which `self` takes below, so
        // the count stays at the cap.
        move(entries_.at(victim), State::Closing);
        admission.cut = victim;
    }
    move(*self, State::Reading);
    self->deadline = now + limits_.request_time;
    admission.serve = true;
    return admission;
}

bool ConnectionRoster::request_arrived(Id id) {
    Entry* entry = find(id);
    if (entry == nullptr || entry->state != State::Reading) return false;
    move(*entry, State::Working);
    return true;
}

bool ConnectionRoster::replied(Id id, Clock::time_point now) {
    Entry* entry = find(id);
    if (entry == nullptr || entry->state != State::Working) return false;
    move(*entry, State::Reading);
    // Each reply starts a fresh request_time for the next request.
    entry->deadline = now + limits_.request_time;
    return true;
}

bool ConnectionRoster::closed(Id id) {
    Entry* entry = find(id);
    if (entry == nullptr) return false;
    // `waiting_` still excludes this handler. For example, with max_waiting 64 and 64 already
    // waiting, it ends.
    bool again = !stopping_ && waiting_ < limits_.max_waiting;
    move(*entry, again ? State::Accepting : State::Ended);
    return again;
}

bool ConnectionRoster::accept_failed(Id id) {
    Entry* entry = find(id);
    if (entry == nullptr) return false;
    // When not stopping, the entry stays Accepting and the handler tries again.
    if (!stopping_) return true;
    move(*entry, State::Ended);
    return false;
}

}  // namespace server
