/*
 * Keeps one notice connection to the share server on a worker thread. run loops over sessions;
 * each session opens a link, subscribes with SUBS and reads notices until the connection is lost,
 * the settings change or a stop is asked for. Between sessions run waits, with a jittered back-off
 * after failures. Notices become mailbox entries, and announce has the poster tell other threads.
 * Other threads reach the worker through set_addresses, settings_changed and wake: each takes
 * mutex_, sets its flag and writes to the eventfd so that wait returns early, and wake also shuts
 * down the current stream.
 */
#include "share/worker/NoticeConnection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "share/client/ShareLink.h"
#include "share/protocol/Exchange.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

namespace share {

namespace {

// A notice is small: a longer chunk is no notice and ends the connection.
constexpr std::uint64_t kLongestNotice = 1 << 20;

// Only these fields force a new session; the addresses are not compared here.
bool same_server(const ShareSettings& a, const ShareSettings& b) {
    return a.server_address == b.server_address && a.server_port == b.server_port &&
           a.user_name == b.user_name && a.live_sharing == b.live_sharing && a.access == b.access;
}

}  // namespace

NoticeConnection::NoticeConnection(NoticePoster& poster, ShareMailbox& mailbox)
    : NoticeConnection(poster, mailbox, Timing{}) {}

NoticeConnection::NoticeConnection(NoticePoster& poster, ShareMailbox& mailbox, Timing timing)
    : poster_(poster),
      mailbox_(mailbox),
      timing_(timing),
      wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      jitter_(std::random_device{}()) {}

NoticeConnection::~NoticeConnection() {
    // If stop does not see the thread end within kStopLimit, the destructor calls wait_for_end
    // again with -1 before the members go away.
    if (!stop()) wait_for_end(-1);
}

bool NoticeConnection::stop() {
    request_stop();
    return wait_for_end(kStopLimit);
}

void NoticeConnection::wake() {
    std::lock_guard guard(mutex_);
    // Shutting the stream down makes a read or send the worker is blocked in fail at once. This is
    // done under mutex_, so the stream cannot be detached meanwhile.
    if (stream_ != nullptr) stream_->shutdown();
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
}

void NoticeConnection::set_addresses(std::vector<std::string> addresses) {
    std::lock_guard guard(mutex_);
    addresses_ = std::move(addresses);
    // The session loop reads this flag after a wake-up and sends a new SUBS.
    addresses_changed_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
}

void NoticeConnection::settings_changed() {
    std::lock_guard guard(mutex_);
    settings_changed_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
}

bool NoticeConnection::settings_differ(const ShareSettings& settings) {
    std::lock_guard guard(mutex_);
    // Each settings_changed is reported once. A change that leaves the server fields equal returns
    // false, so the session goes on.
    if (!settings_changed_) return false;
    settings_changed_ = false;
    return !same_server(mailbox_.settings(), settings);
}

std::uint64_t NoticeConnection::sessions() const {
    std::lock_guard guard(mutex_);
    return sessions_;
}

int NoticeConnection::wait(std::chrono::milliseconds wait, int socket) {
    // Entry 0 is the eventfd; the socket is polled only when a descriptor (>= 0) is given.
    pollfd entries[2] = {{wake_fd_.get(), POLLIN, 0}, {socket, POLLIN, 0}};
    auto deadline = Clock::now() + wait;
    for (;;) {
        if (stop_requested()) return -1;
        // Rounding up keeps a wait of under a millisecond from becoming a zero timeout.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int ready = ::poll(entries, socket >= 0 ? 2 : 1, static_cast<int>(std::max<long long>(left, 0)));
        // EINTR restarts the poll with the time that is left.
        if (ready < 0 && errno == EINTR) continue;
        // A timeout, or any other poll error, returns 0.
        if (ready <= 0) return 0;
        // The wake-up is checked first and the eventfd is drained so that it does not fire again;
        // -1 tells callers to check the stop flag and the changed flags.
        if (entries[0].revents != 0) {
            std::uint64_t count;
            while (::read(wake_fd_.get(), &count, sizeof count) > 0) {
            }
            return -1;
        }
        // 1: the socket is readable, or it reported an error or hang-up that the next read will
        // meet.
        return 1;
    }
}

// Returns true once the time has passed, and false on a stop or a settings change; other wake-ups
// resume the wait for the time that is left.
bool NoticeConnection::pause(std::chrono::milliseconds pause) {
    auto deadline = Clock::now() + pause;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return true;
        if (wait(left) == 0) return true;
        if (stop_requested()) return false;
        std::lock_guard guard(mutex_);
        if (settings_changed_) return false;  // new addresses alone wait for the connection
    }
}

void NoticeConnection::announce() {
    // Retries every kPostRetry until the poster accepts the notices, giving up only on a stop.
    while (!poster_.post_notices()) {
        if (stop_requested()) return;
        std::this_thread::sleep_for(kPostRetry);
    }
}

int NoticeConnection::run() {
    int failures = 0;
    while (!stop_requested()) {
        {
            std::lock_guard guard(mutex_);
            // Cleared before the settings are read, so a change made during the session is seen by
            // settings_differ.
            settings_changed_ = false;
        }
        ShareSettings settings = mailbox_.settings();
        // While off, the loop pauses an hour at a time until the settings change. The epoch is
        // forgotten, so the next first session does not compare itself with an old server.
        if (!settings.live_sharing || settings.server_address.empty()) {
            set_state(LiveState::Off);
            epoch_.reset();
            while (pause(std::chrono::hours(1))) {
            }
            continue;
        }
        // A client already polling stays Polling until subscribed, rather than showing Connecting
        // again.
        if (mailbox_.live_state() != LiveState::Polling) set_state(LiveState::Connecting);
        Ending ending = run_session(settings);
        // No session means no subscriber id for requests to name in a CLID.
        mailbox_.set_subscriber_id(std::nullopt);
        switch (ending) {
            case Ending::Stopped:
                break;
            case Ending::SettingsChanged:
                // A settings change reconnects at once with a fresh back-off.
                failures = 0;
                break;
            case Ending::NotSupported:
                set_state(LiveState::Polling);
                failures = 0;
                // The pause result is not needed: a stop is seen at the loop head.
                pause(timing_.fallback_retry);
                break;
            case Ending::Lost:
            case Ending::Failed: {
                set_state(LiveState::Polling);
                // Lost restarts the back-off from its first bound; Failed makes it grow.
                if (ending == Ending::Lost) failures = 0;
                // Full jitter: a random wait up to a bound that doubles with each failure.
                auto bound = std::min<std::chrono::milliseconds>(
                    timing_.longest_backoff, timing_.first_backoff * (1L << std::min(failures, 16)));
                // E.g. with a 1 s first back-off, failures 0, 1 and 2 give bounds of 1, 2 and 4 s,
                // capped at longest_backoff. The shift stops at 16.
                ++failures;
                // The wait is uniform over 0 to the bound, both ends included.
                std::uniform_int_distribution<long long> pick(0, bound.count());
                pause(std::chrono::milliseconds(pick(jitter_)));
                break;
            }
        }
    }
    set_state(LiveState::Off);
    return 0;
}

NoticeConnection::Ending NoticeConnection::run_session(const ShareSettings& settings) {
    tarn::SocketStream stream(true);
    try {
        // Failing to bind, or throwing while binding, counts as a failure.
        if (!stream.bind_any()) return Ending::Failed;
    } catch (const tarn::IOException&) {
        return Ending::Failed;
    }
    // A chunk longer than kLongestNotice ends the connection.
    stream.set_length_limit(kLongestNotice);
    // Once a chunk has begun, the rest must follow within the subscribe wait.
    stream.set_receive_timeout(std::chrono::duration<double>(timing_.subscribe_wait).count());
    stream.set_send_timeout(std::chrono::duration<double>(timing_.subscribe_wait).count());
    {
        std::lock_guard guard(mutex_);
        if (stop_requested()) return Ending::Stopped;
        // stream_ is published under mutex_ so that wake can shut it down; Detach clears it on
        // every return, before the stream is destroyed.
        stream_ = &stream;
    }
    struct Detach {
        NoticeConnection& self;
        ~Detach() {
            std::lock_guard guard(self.mutex_);
            self.stream_ = nullptr;
        }
    } detach{*this};

    // An open that fails because of a stop ends as Stopped, not as a failure.
    if (!ShareLink::open(stream, settings.server_address, settings.server_port, settings.access.get(),
                         kConnectTimeout))
        return stop_requested() ? Ending::Stopped : Ending::Failed;
    try {
        tarn::Chunk reply;
        // A server with accounts refuses the SUBS of a connection without a user: log in and
        // subscribe again, once.
        for (int attempt = 0;; ++attempt) {
            // The first attempt subscribes; the second, after a login, subscribes again on the
            // same stream.
            send_subscription(stream, settings);
            // The first SUBA decides whether this server knows notices at all. New addresses
            // meanwhile are sent once it has come.
            int ready;
            const Clock::time_point answer_by = Clock::now() + timing_.subscribe_wait;
            do {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(answer_by - Clock::now());
                // No time left counts as no answer.
                ready = left.count() > 0 ? wait(left, stream.native_handle()) : 0;
                if (ready < 0 && stop_requested()) return Ending::Stopped;
                // Other wake-ups, such as new addresses, keep waiting until answer_by.
                if (ready < 0 && settings_differ(settings)) return Ending::SettingsChanged;
            } while (ready < 0);
            // Silence for the whole subscribe_wait ends as NotSupported, and run then waits
            // fallback_retry.
            if (ready == 0) {
                tarn::dlog() << "notice connection: no answer to SUBS; the server does not know notices\n";
                return Ending::NotSupported;
            }
            // An unreadable first reply is taken the same way.
            if (!tarn::read_chunk(stream, reply)) return Ending::NotSupported;
            // On DENY the client logs in once if its access allows it; a second DENY or a failed
            // login ends as Failed.
            if (reply.tag() != tag::DENY) break;
            ShareAccess* access = settings.access.get();
            if (attempt > 0 || access == nullptr || !access->may_log_in() ||
                !ShareLink::log_in(stream, *access))
                return Ending::Failed;
        }
        // Any other tag in answer to SUBS means the server does not know notices.
        if (reply.tag() != tag::SUBA) return Ending::NotSupported;
        SubscriptionReply answer = read_subscription_reply(reply);
        // The limit is taken only when it is nonzero and strictly smaller, so the same answer
        // cannot make this repeat forever.
        if (answer.status == SubscriptionStatus::TooManyAddresses && answer.max_addresses > 0 &&
            answer.max_addresses < max_addresses_) {
            // Fewer addresses next time; the back-off is short on the first failure.
            max_addresses_ = answer.max_addresses;
            return Ending::Failed;
        }
        // A zero heartbeat would give no silence limit, so it is refused.
        if (answer.status != SubscriptionStatus::Subscribed || answer.heartbeat_seconds == 0)
            return Ending::Failed;

        // At least 1, so a later SUBS still carries one address.
        max_addresses_ = std::max<std::uint32_t>(answer.max_addresses, 1);
        // Two heartbeats of silence are allowed: e.g. a 30 s heartbeat gives 60 s.
        silence_limit_ = std::chrono::milliseconds(2000LL * answer.heartbeat_seconds);
        mailbox_.set_subscriber_id(answer.subscriber_id);
        set_state(LiveState::Live);
        tarn::dlog() << "notice connection: subscribed\n";
        bool again;
        {
            std::lock_guard guard(mutex_);
            // sessions_ counts successful subscriptions; any after the first means notices may
            // have been missed in between.
            again = sessions_++ > 0;
        }
        // Changes while there was no connection, or a server that restarted: ask about all.
        if (again || (epoch_ && *epoch_ != answer.epoch)) {
            mailbox_.add_ask_all();
            announce();
        }
        epoch_ = answer.epoch;

        Clock::time_point last_heard = Clock::now();
        bool resend_now;
        {
            std::lock_guard guard(mutex_);
            // Addresses set between the SUBS and its SUBA were held back until now.
            resend_now = addresses_changed_;
        }
        if (resend_now) send_subscription(stream, settings);
        for (;;) {
            int ready;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_heard + silence_limit_ -
                                                                              Clock::now());
            // Chunks that came with the last one wait in the stream's buffer, not the socket.
            if (stream.has_pending_input())
                ready = 1;
            else
                ready = left.count() > 0 ? wait(left, stream.native_handle()) : 0;
            // Nothing, not even BEAT, within two heartbeats ends the session as Lost.
            if (ready == 0) {
                tarn::dlog() << "notice connection: two heartbeats missed\n";
                return Ending::Lost;
            }
            // A wake-up: a stop, a settings change or new addresses.
            if (ready < 0) {
                if (stop_requested()) return Ending::Stopped;
                if (settings_differ(settings)) return Ending::SettingsChanged;
                bool resend;
                {
                    std::lock_guard guard(mutex_);
                    resend = addresses_changed_;
                }
                if (resend) send_subscription(stream, settings);
                continue;
            }
            // An unreadable chunk ends the session; any readable one restarts the silence clock.
            if (!take_notice(stream, settings)) return Ending::Lost;
            last_heard = Clock::now();
        }
    } catch (const tarn::IOException& e) {
        tarn::dlog() << "notice connection: " << e.what() << "\n";
        return stop_requested() ? Ending::Stopped : Ending::Lost;
    }
}

void NoticeConnection::send_subscription(tarn::SocketStream& stream, const ShareSettings& settings) {
    Subscription subscription;
    subscription.user = settings.user_name;
    {
        std::lock_guard guard(mutex_);
        // Clearing the flag under the same lock as the copy means any set made after this counts
        // as new.
        addresses_changed_ = false;
        // Only the first max_addresses_ addresses are sent.
        std::size_t n = std::min<std::size_t>(addresses_.size(), max_addresses_);
        subscription.addresses.assign(addresses_.begin(),
                                      addresses_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // A send that fails throws IOException, which run_session catches.
    send_request(stream, subscription_request(subscription));
}

bool NoticeConnection::take_notice(tarn::SocketStream& stream, const ShareSettings& settings) {
    tarn::Chunk notice;
    // A chunk that cannot be read makes run_session end the session as Lost.
    if (!tarn::read_chunk(stream, notice)) return false;
    std::uint32_t tag = notice.tag();
    if (tag == tag::PCHG) {
        // Each notice is queued in the mailbox before the poster is told.
        mailbox_.add_change(read_package_change(notice));
        announce();
    } else if (tag == tag::MWAT) {
        mailbox_.add_message_waiting();
        announce();
    } else if (tag == tag::RSYN) {
        mailbox_.add_ask_all();
        announce();
    } else if (tag == tag::SUBA) {
        // The answer to a new set: too many addresses is answered by sending fewer.
        SubscriptionReply answer = read_subscription_reply(notice);
        // As in run_session, a smaller limit is taken and a shorter set is sent at once. Other
        // SUBA answers change nothing.
        if (answer.status == SubscriptionStatus::TooManyAddresses && answer.max_addresses > 0 &&
            answer.max_addresses < max_addresses_) {
            max_addresses_ = answer.max_addresses;
            send_subscription(stream, settings);
        }
    }
    // BEAT and anything unknown only show the connection is alive.
    return true;
}

}  // namespace share
