#include "server/NotifierThread.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <utility>

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

namespace server {

namespace {

constexpr std::size_t kHeader = 8;
constexpr int kEventBatch = 256;
// Connections whose notices are taken under one hold of the lock, then written: the first
// subscribers of a popular page are written to before the last are encoded, and reporting
// threads never wait for more than one batch.
constexpr std::size_t kDeliverBatch = 64;
// A buffer larger than this is given back once empty: idle connections keep none.
constexpr std::size_t kKeptCapacity = 4096;

std::uint32_t random_u32() {
    std::uint32_t value = 0;
    while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        if (errno != EINTR)
            return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return value;
}

std::uint32_t le32_at(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

void append(std::string& out, const tarn::Chunk& chunk) {
    tarn::MemoryStream bytes;
    tarn::write_chunk(bytes, chunk);
    out.append(bytes.bytes());
}

void release_if_large(std::string& buffer) {
    if (buffer.empty() && buffer.capacity() > kKeptCapacity) std::string().swap(buffer);
}

// What send and recv answer (errno set), for a channel's result as for the socket's own.
ssize_t as_socket_call(tarn::SecureChannel::Result result) {
    switch (result.status) {
        case tarn::SecureChannel::Status::Done:
            return static_cast<ssize_t>(result.count);
        case tarn::SecureChannel::Status::WouldBlock:
            errno = EAGAIN;
            return -1;
        case tarn::SecureChannel::Status::Closed:
            return 0;
        case tarn::SecureChannel::Status::Failed:
            break;
    }
    errno = EPIPE;
    return -1;
}

}  // namespace

// The notifier thread's side of one notice connection.
struct NotifierThread::Connection {
    Id id = 0;
    tarn::SocketHandle socket;
    // TLS on the socket, when the connection came encrypted: bytes go through it.
    std::unique_ptr<tarn::SecureChannel> channel;
    std::string in;   // received bytes not yet taken as chunks
    std::string out;  // bytes the socket has not taken yet, from `sent` on
    std::size_t sent = 0;
    bool input_pending = false;  // input left unread while `out` waits
    Clock::time_point last_write = Clock::now();
    std::optional<Clock::time_point> blocked_since;  // `out` waits for room in the socket
    // Marks made while `out` waited are no longer listed as ready: look once it is out.
    bool marks_waiting = false;
    std::uint64_t round = 0;  // the last delivery round that took this connection
    std::optional<std::string> user;  // the user every SUBS of it subscribes, when served as one
};

NotifierThread::Limits NotifierThread::limits_of(const ServerSettings& settings) {
    Limits limits;
    limits.max_subscribers = settings.max_subscribers;
    limits.max_addresses = settings.max_subscribed_addresses;
    limits.heartbeat = std::chrono::seconds(settings.heartbeat);
    limits.stall = std::chrono::seconds(settings.stall_timeout);
    return limits;
}

NotifierThread::NotifierThread(const Limits& limits)
    : limits_(limits),
      epoch_(random_u32()),
      index_({static_cast<std::size_t>(limits.max_subscribers),
              static_cast<std::size_t>(limits.max_addresses), kMaxSubscriptionBytes}) {}

NotifierThread::~NotifierThread() { stop_all(); }

bool NotifierThread::open() {
    tarn::UniqueFd epoll(epoll_create1(EPOLL_CLOEXEC));
    tarn::UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!epoll.valid() || !wake.valid()) return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = 0;  // subscriber ids are never 0
    if (epoll_ctl(epoll.get(), EPOLL_CTL_ADD, wake.get(), &event) != 0) return false;
    epoll_ = std::move(epoll);
    wake_fd_ = std::move(wake);
    return true;
}

void NotifierThread::signal() {
    if (!wake_fd_.valid()) return;
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can fail here.
    [[maybe_unused]] ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
}

std::size_t NotifierThread::subscriber_count() const {
    std::lock_guard lock(mutex_);
    return index_.size();
}

share::SubscriptionReply NotifierThread::reply(share::SubscriptionStatus status, Id id) const {
    return {status, id, static_cast<std::uint32_t>(limits_.heartbeat.count()),
            static_cast<std::uint32_t>(limits_.max_addresses), epoch_};
}

NotifierThread::Id NotifierThread::fresh_id() {
    // Random, so that a client cannot name (and silence) another browser's subscriber.
    for (;;) {
        Id id = random_u32();
        if (id != 0 && !index_.contains(id)) return id;
    }
}

NotifierThread::Handover NotifierThread::subscribe(tarn::SocketStream& connection, tarn::Chunk& request,
                                                   const std::optional<std::string>& user) {
    std::size_t bytes = static_cast<std::size_t>(request.payload().remaining().value_or(0));
    share::Subscription subscription = share::read_subscription(request);
    if (user) subscription.user = *user;
    Handover handover;
    std::lock_guard lock(mutex_);
    share::SubscriptionStatus status = stopping_ || !epoll_.valid() ? share::SubscriptionStatus::ServerFull
                                                                    : index_.admit(subscription, bytes);
    handover.reply = reply(status, 0);
    if (status != share::SubscriptionStatus::Subscribed) return handover;

    auto held = std::make_unique<Connection>();
    held->id = fresh_id();
    held->user = user;
    // What the client sent after its SUBS is read by this thread from now on.
    held->socket = connection.detach(held->in, held->channel);
    if (held->channel) held->channel->expect_idle();
    int flags = fcntl(held->socket.get(), F_GETFL, 0);
    fcntl(held->socket.get(), F_SETFL, flags | O_NONBLOCK);
    handover.reply.subscriber_id = held->id;
    append(held->out, share::subscription_reply(handover.reply));
    index_.add(held->id, subscription);
    incoming_.push_back(std::move(held));
    signal();
    handover.taken = true;
    return handover;
}

void NotifierThread::package_changed(const std::string& address, memo::Time time,
                                     std::optional<std::uint32_t> committer) {
    std::lock_guard lock(mutex_);
    if (index_.package_changed(address, time, committer)) signal();
}

void NotifierThread::message_waiting(const std::string& user) {
    std::lock_guard lock(mutex_);
    if (index_.message_waiting(user)) signal();
}

void NotifierThread::notices_lost() {
    std::lock_guard lock(mutex_);
    if (index_.notices_lost()) signal();
}

void NotifierThread::stop_all() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop(-1);
    // The thread has ended: its connections are this caller's now.
    std::lock_guard lock(mutex_);
    for (auto& [id, connection] : connections_)
        if (SubscriptionIndex::Member* member = index_.find(id)) index_.remove(*member);
    for (auto& connection : incoming_)
        if (SubscriptionIndex::Member* member = index_.find(connection->id)) index_.remove(*member);
    connections_.clear();
    incoming_.clear();
}

int NotifierThread::run() {
    // A heartbeat goes out between one and 1.25 periods after the last write.
    const Clock::duration sweep_period =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::min(limits_.heartbeat, limits_.stall)) / 4;
    Clock::time_point next_sweep = Clock::now() + sweep_period;
    epoll_event events[kEventBatch];
    while (!stop_requested()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(next_sweep - Clock::now()).count();
        int n = epoll_wait(epoll_.get(), events, kEventBatch, static_cast<int>(std::max<long long>(left, 0)));
        if (n < 0 && errno != EINTR) {
            tarn::dlog() << "notifier: epoll_wait failed\n";
            return -1;
        }
        try {
            std::vector<Id> touched;
            for (int i = 0; i < n; ++i) {
                Id id = static_cast<Id>(events[i].data.u64);
                if (id == 0) {
                    std::uint64_t count;
                    while (::read(wake_fd_.get(), &count, sizeof count) > 0) {
                    }
                    continue;
                }
                auto it = connections_.find(id);
                if (it == connections_.end()) continue;
                Connection& connection = *it->second;
                if (events[i].events & EPOLLOUT) {
                    connection.blocked_since.reset();
                    touched.push_back(id);
                }
                if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                    read_input(connection);
                    touched.push_back(id);
                }
            }
            take_incoming(touched);
            deliver(touched);
            Clock::time_point now = Clock::now();
            if (now >= next_sweep) {
                sweep(now);
                next_sweep = now + sweep_period;
            }
        } catch (const std::exception& e) {
            // Memory ran out while building notices: they may be lost, so everyone asks again.
            tarn::dlog() << "notifier: " << e.what() << "\n";
            notices_lost();
        }
    }
    return 0;
}

void NotifierThread::take_incoming(std::vector<Id>& touched) {
    std::vector<std::unique_ptr<Connection>> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(incoming_);
        for (Id id : index_.take_ready()) touched.push_back(id);
    }
    for (auto& connection : taken) {
        Id id = connection->id;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        event.data.u64 = id;
        if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, connection->socket.get(), &event) != 0) {
            std::lock_guard lock(mutex_);
            if (SubscriptionIndex::Member* member = index_.find(id)) index_.remove(*member);
            continue;  // the connection closes here
        }
        Connection& added = *connections_.emplace(id, std::move(connection)).first->second;
        // Bytes that came with the SUBS (a second SUBS sent at once) are read after the SUBA.
        added.input_pending = !added.in.empty();
        touched.push_back(id);
    }
}

void NotifierThread::deliver(const std::vector<Id>& touched) {
    ++round_;
    std::vector<Connection*> batch;
    batch.reserve(kDeliverBatch);
    for (std::size_t next = 0; next < touched.size();) {
        batch.clear();
        {
            std::lock_guard lock(mutex_);
            for (; next < touched.size() && batch.size() < kDeliverBatch; ++next) {
                auto it = connections_.find(touched[next]);
                if (it == connections_.end() || it->second->round == round_) continue;
                Connection& connection = *it->second;
                connection.round = round_;
                SubscriptionIndex::Member* member = index_.find(connection.id);
                if (member != nullptr && index_.has_notices(*member)) {
                    // One batch at a time: marks behind a batch still going out wait for it.
                    if (connection.out.empty())
                        index_.take_notices(*member, connection.out);
                    else
                        connection.marks_waiting = true;
                }
                if (!connection.out.empty() && !connection.blocked_since) batch.push_back(&connection);
            }
        }
        // Flushing closes at most the connection flushed: the others stay valid.
        for (Connection* connection : batch) flush(*connection);
    }
}

void NotifierThread::flush(Connection& connection) {
    for (;;) {
        while (connection.sent < connection.out.size()) {
            ssize_t n = send_some(connection, connection.out.data() + connection.sent,
                                  connection.out.size() - connection.sent);
            if (n > 0) {
                connection.sent += static_cast<std::size_t>(n);
                connection.last_write = Clock::now();
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!connection.blocked_since) connection.blocked_since = Clock::now();
                connection.marks_waiting = true;
                return;  // EPOLLOUT comes when there is room
            } else {
                close(connection.id, "send failed");
                return;
            }
        }
        connection.out.clear();
        connection.sent = 0;
        connection.blocked_since.reset();
        // Notices marked while the batch was on its way, then the input held back.
        {
            std::lock_guard lock(mutex_);
            SubscriptionIndex::Member* member = index_.find(connection.id);
            if (member != nullptr && index_.has_notices(*member))
                index_.take_notices(*member, connection.out);
        }
        if (connection.out.empty() && connection.input_pending) {
            Id id = connection.id;
            read_input(connection);
            if (connections_.count(id) == 0) return;
        }
        if (connection.out.empty()) {
            release_if_large(connection.out);
            return;
        }
    }
}

ssize_t NotifierThread::send_some(Connection& connection, const char* bytes, std::size_t count) {
    if (connection.channel) return as_socket_call(connection.channel->write(bytes, count));
    return ::send(connection.socket.get(), bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
}

ssize_t NotifierThread::receive_some(Connection& connection, char* buffer, std::size_t capacity) {
    if (connection.channel) return as_socket_call(connection.channel->read(buffer, capacity));
    return ::recv(connection.socket.get(), buffer, capacity, MSG_DONTWAIT);
}

void NotifierThread::read_input(Connection& connection) {
    // Nothing more is read while replies wait: a client that sends without reading cannot
    // make the server buffer for it.
    if (!connection.out.empty()) {
        connection.input_pending = true;
        return;
    }
    connection.input_pending = false;
    if (!parse_input(connection)) return;
    if (!connection.out.empty()) {
        connection.input_pending = true;
        return;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = receive_some(connection, buffer, sizeof buffer);
        if (n > 0) {
            connection.in.append(buffer, static_cast<std::size_t>(n));
            if (!parse_input(connection)) return;
            if (!connection.out.empty()) {
                connection.input_pending = true;
                return;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            close(connection.id, "closed by the client, or broken");
            return;
        }
    }
}

bool NotifierThread::parse_input(Connection& connection) {
    std::size_t at = 0;
    while (connection.in.size() - at >= kHeader) {
        std::uint32_t length = le32_at(connection.in, at + 4);
        if (length > kMaxSubscriptionBytes) {
            close(connection.id, "chunk over 1 MiB");
            return false;
        }
        if (connection.in.size() - at < kHeader + length) break;
        if (le32_at(connection.in, at) == share::tag::SUBS) {
            tarn::MemoryStream bytes(std::string_view(connection.in).substr(at, kHeader + length));
            tarn::Chunk request;
            share::Subscription subscription;
            try {
                tarn::read_chunk(bytes, request);
                subscription = share::read_subscription(request);
                if (connection.user) subscription.user = *connection.user;
            } catch (const tarn::IOException&) {
                close(connection.id, "malformed SUBS");
                return false;
            }
            share::SubscriptionStatus status;
            {
                std::lock_guard lock(mutex_);
                SubscriptionIndex::Member* member = index_.find(connection.id);
                status = member != nullptr ? index_.replace(*member, subscription, length)
                                           : share::SubscriptionStatus::ServerFull;
            }
            append(connection.out, share::subscription_reply(reply(status, connection.id)));
        }
        at += kHeader + length;
        if (!connection.out.empty()) break;  // one reply at a time
    }
    connection.in.erase(0, at);
    release_if_large(connection.in);
    return true;
}

void NotifierThread::close(Id id, const char* why) {
    tarn::dlog() << "notifier: closing a notice connection: " << why << "\n";
    {
        std::lock_guard lock(mutex_);
        if (SubscriptionIndex::Member* member = index_.find(id)) index_.remove(*member);
    }
    connections_.erase(id);  // closing the socket takes it out of the epoll set
}

void NotifierThread::sweep(Clock::time_point now) {
    std::vector<Id> stalled;
    std::vector<Id> idle;
    for (auto& [id, connection] : connections_) {
        if (connection->blocked_since && now - *connection->blocked_since >= limits_.stall)
            stalled.push_back(id);
        else if (connection->out.empty() && now - connection->last_write >= limits_.heartbeat)
            idle.push_back(id);
    }
    for (Id id : stalled) close(id, "it took nothing for the stall time");
    for (Id id : idle) {
        auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        append(it->second->out, share::heartbeat_notice());
        flush(*it->second);
    }
}

}  // namespace server
