#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/net/SocketStream.h"
#include "foundation/net/UniqueFd.h"
#include "foundation/net/WorkerThread.h"
#include "share/protocol/SubscriptionReply.h"
#include "share/worker/NoticePoster.h"
#include "share/worker/ShareMailbox.h"

namespace share {

// The browser's notice connection (docs/protocol.md, "The notice connection"), on its own
// thread: it connects to the server of the mailbox's settings, subscribes the addresses it
// was given with the user name, and reports what it hears through the mailbox and the
// poster: changed pages (PCHG), a waiting message (MWAT), and "ask again about every open
// page" after a reconnection, a changed server epoch or RSYN. Its state (`LiveState`) and its
// subscriber id are kept in the mailbox, where the status pane and the share worker read
// them.
//
// - No SUBA within `Timing::subscribe_wait`: the server does not know notices; the state is
//   Polling and the next try comes after `Timing::fallback_retry`.
// - A refused or failed connection, a server that is full, a connection lost (closed, broken
//   or silent for two heartbeat periods): Polling, and the next try after a full-jitter
//   back-off (a random wait up to `first_backoff`, doubling the bound at each failure up to
//   `longest_backoff`, never giving up).
// - Live sharing off or no server set: Off, until `settings_changed`.
//
// Ownership: the application owns it beside the share worker; the poster and the mailbox
// outlive it. Threads: `start`, `stop` and the destructor belong to the owning
// (user-interface) thread; `set_addresses` and `settings_changed` may be called from any
// thread.
class NoticeConnection : public tarn::WorkerThread {
public:
    struct Timing {
        std::chrono::milliseconds subscribe_wait{2000};
        std::chrono::milliseconds fallback_retry{5 * 60 * 1000};
        std::chrono::milliseconds first_backoff{1000};
        std::chrono::milliseconds longest_backoff{60 * 1000};
    };
    static constexpr double kConnectTimeout = 0.5;
    static constexpr double kStopLimit = 2.0;
    static constexpr std::chrono::milliseconds kPostRetry{100};

    NoticeConnection(NoticePoster& poster, ShareMailbox& mailbox);
    NoticeConnection(NoticePoster& poster, ShareMailbox& mailbox, Timing timing);
    // Stops the thread; waits past `kStopLimit` if it must, rather than free what it uses.
    ~NoticeConnection() override;

    // Sets the stop flag, wakes the thread and shuts its socket down, then joins: returns
    // within `kStopLimit` seconds. True when the thread has ended.
    bool stop();

    // The addresses to watch (Shift_JIS, those of the open pages that are not private),
    // replacing the earlier set; sent at once while subscribed. Beyond the server's max
    // addresses only the first ones are watched.
    void set_addresses(std::vector<std::string> addresses);
    // The mailbox's settings changed: a new server, port, user name or the live-sharing switch
    // takes effect at once (a new connection, or none).
    void settings_changed();

    // Subscriptions that worked since the start (any thread), for observers.
    std::uint64_t sessions() const;

protected:
    int run() override;
    void wake() override;

private:
    using Clock = std::chrono::steady_clock;
    enum class Ending { Stopped, SettingsChanged, NotSupported, Failed, Lost };

    Ending run_session(const ShareSettings& settings);
    // Sends SUBS with the current addresses (at most `max_addresses_`).
    void send_subscription(tarn::SocketStream& stream, const ShareSettings& settings);
    // Reads one chunk of a live connection; false when the connection must end.
    bool take_notice(tarn::SocketStream& stream, const ShareSettings& settings);
    // Waits up to `wait` on the wake descriptor and, when given, a socket. 1: the socket is
    // readable, 0: the time passed, -1: woken (stop, settings or addresses changed).
    int wait(std::chrono::milliseconds wait, int socket = -1);
    // Waits the whole pause unless stopped or the settings change; false then.
    bool pause(std::chrono::milliseconds pause);
    void announce();
    // The settings were changed and no longer name the server, user or switch of `settings`.
    bool settings_differ(const ShareSettings& settings);
    void set_state(LiveState state) {
        if (mailbox_.set_live_state(state)) poster_.post_live_state_changed();
    }

    NoticePoster& poster_;
    ShareMailbox& mailbox_;
    const Timing timing_;
    tarn::UniqueFd wake_fd_;
    std::minstd_rand jitter_;  // this thread only

    mutable std::mutex mutex_;  // guards what follows
    std::vector<std::string> addresses_;
    bool addresses_changed_ = false;
    bool settings_changed_ = false;
    tarn::SocketStream* stream_ = nullptr;  // the live connection, for `stop`
    std::uint64_t sessions_ = 0;

    // This thread only.
    std::uint32_t max_addresses_ = 256;
    std::optional<std::uint32_t> epoch_;
    std::chrono::milliseconds silence_limit_{0};
};

}  // namespace share
