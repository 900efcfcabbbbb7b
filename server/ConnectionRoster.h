#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "server/ServerSettings.h"

namespace server {

// The listener's bookkeeping of its handler threads: which of them wait in accept, which
// connection each one serves and until when it may wait for a request, and the cap on open
// connections. It only decides; the listener and the handlers act on its answers (start and
// join threads, shut sockets down). Not thread-safe: the listener makes every call under its
// own lock. Times are passed in, so it runs without a clock in tests.
//
// Each handler is in exactly one state:
//   Accepting  started, waiting in accept (or about to)
//   Reading    serving a connection that waits for a whole request, until its deadline
//   Working    serving a connection whose request arrived and is being answered
//   Closing    its connection was cut (deadline, cap, stop); the handler has yet to notice
//   Ended      it made its last report and is returning; the listener joins it
// The counts `waiting`, `open` and the ended count always equal the number of handlers in
// Accepting, in Reading or Working, and in Ended: every change of state goes through `move`,
// every entry that comes or goes through `count`.
class ConnectionRoster {
public:
    using Clock = std::chrono::steady_clock;
    using Id = int;

    static constexpr int kMinWaiting = 8;
    static constexpr int kWaitingTarget = 32;
    static constexpr int kMaxWaiting = 64;

    struct Limits {
        int max_connections = ServerSettings::kDefaultMaxConnections;
        // Longest wait for a whole request, on a new connection or after a reply.
        Clock::duration request_time = std::chrono::seconds(ServerSettings::kDefaultRequestTimeout);
        // Fewer handlers than `min_waiting` in accept: start enough for `waiting_target` at
        // once. A handler whose connection ends waits for another unless `max_waiting` do.
        int min_waiting = kMinWaiting;
        int waiting_target = kWaitingTarget;
        int max_waiting = kMaxWaiting;
    };

    // What a handler does with the connection it accepted.
    struct Admission {
        bool serve = false;     // false: close it at once (stopping, or all others busy)
        std::optional<Id> cut;  // a connection closed to make room for it
    };

    explicit ConnectionRoster(const Limits& limits) : limits_(limits) {}

    // Fixed at construction: any thread may read them without the lock.
    const Limits& limits() const { return limits_; }

    // --- The listener ---

    // Registers the handlers to start now, as Accepting: up to `waiting_target` waiting when
    // fewer than `min_waiting` do, within the thread budget (cap plus `max_waiting`); none
    // once stopping.
    std::vector<Id> add_handlers();
    // A handler that could not be started.
    void remove(Id id);
    // Handlers that ended; they leave the roster, and the listener joins them.
    std::vector<Id> take_ended();
    // Connections whose deadline has passed without a whole request; now Closing.
    std::vector<Id> cut_overdue(Clock::time_point now);
    // The earliest deadline of a connection waiting for a request.
    std::optional<Clock::time_point> next_deadline() const;
    // The listener has handlers to start or to join.
    bool listener_needed() const { return ended_ > 0 || handlers_to_add() > 0; }
    // No more handlers or connections; every open connection is Closing and listed.
    std::vector<Id> stop();

    // --- The handlers, each about itself ---

    // A connection was accepted. Over the cap it takes the place of the connection that
    // has waited longest for a request, preferring one that has no input waiting
    // (`has_input`); when every open connection is busy it is refused.
    Admission opened(Id id, Clock::time_point now, const std::function<bool(Id)>& has_input);
    // The whole request arrived; false when the connection was cut meanwhile.
    bool request_arrived(Id id);
    // The reply went out; the next request has until a new deadline. False when cut.
    bool replied(Id id, Clock::time_point now);
    // The connection is closed. True: wait for another; false: the handler ends (enough
    // others wait, or stopping).
    bool closed(Id id);
    // Accept failed. True: try again (after a pause); false: the handler ends (stopping).
    bool accept_failed(Id id);

    int waiting() const { return waiting_; }
    int open() const { return open_; }
    int handlers() const { return static_cast<int>(entries_.size()); }
    bool stopping() const { return stopping_; }

private:
    enum class State { Accepting, Reading, Working, Closing, Ended };
    struct Entry {
        State state = State::Accepting;
        Clock::time_point deadline{};  // while Reading
    };

    int handlers_to_add() const;
    void count(State state, int delta);
    void move(Entry& entry, State to);
    Entry* find(Id id);

    const Limits limits_;
    std::map<Id, Entry> entries_;
    Id next_id_ = 1;
    int waiting_ = 0;
    int open_ = 0;
    int ended_ = 0;
    bool stopping_ = false;
};

}  // namespace server
