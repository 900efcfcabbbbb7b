#include "share/worker/ShareWorker.h"

#include <algorithm>

#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"
#include "memo/StoreAddress.h"
#include "share/client/ShareClient.h"

namespace share {

namespace {

// Whole seconds on the monotonic clock: a change of the wall clock never delays a poll.
std::int64_t whole_seconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
}

}  // namespace

ShareWorker::ShareWorker(UiPoster& poster, ShareSettings settings) : poster_(poster) {
    mailbox_.set_settings(std::move(settings));
    requests_.set_on_enqueue([this] { work_soon(); });
}

ShareWorker::~ShareWorker() {
    // Threads are never killed: a body still inside a step that cannot be cut (a slow name
    // look-up) is waited for, so that it never runs on a destroyed object.
    if (!stop()) wait_for_end(-1);
}

bool ShareWorker::stop() {
    request_stop();
    if (wait_for_end(kStopGrace)) return true;
    cancel_exchanges();
    return wait_for_end(kStopLimit - kStopGrace);
}

void ShareWorker::wake() {
    std::lock_guard guard(wake_mutex_);
    if (client_ != nullptr && client_expendable_) client_->cancel();
    woken_.notify_all();
}

void ShareWorker::cancel_exchanges() {
    std::lock_guard guard(wake_mutex_);
    cancelling_ = true;
    if (client_ != nullptr) client_->cancel();
}

void ShareWorker::attach(ShareClient* client, bool expendable) {
    std::lock_guard guard(wake_mutex_);
    client_ = client;
    client_expendable_ = expendable;
    // A stop requested before the client was registered found nothing to cancel.
    if (client != nullptr && (cancelling_ || (expendable && stop_requested()))) client->cancel();
}

void ShareWorker::work_soon() {
    std::lock_guard guard(wake_mutex_);
    work_waiting_ = true;
    woken_.notify_all();
}

void ShareWorker::pause(std::chrono::milliseconds pause) {
    std::unique_lock hold(wake_mutex_);
    woken_.wait_for(hold, pause, [this] { return stop_requested(); });
}

template <typename Post>
void ShareWorker::post_until_taken(Post post) {
    while (!post()) {
        if (stop_requested()) return;
        pause(kPostRetry);
    }
}

int ShareWorker::run() {
    Clock::time_point last_poll = Clock::now();
    for (;;) {
        // Everything queued before the stop was requested is taken by the round that sees
        // it first: that round is the last one.
        bool last = stop_requested();
        set_status(ShareStatus::Standby);
        if (!last) {
            // A request queued meanwhile ends the pause: changes go out at once, and a
            // noticed change is fetched at once.
            std::unique_lock hold(wake_mutex_);
            woken_.wait_for(hold, kRoundPause, [this] { return stop_requested() || work_waiting_; });
            work_waiting_ = false;
        }
        run_round(mailbox_.settings(), last_poll);
        ++rounds_;
        if (last) break;
    }
    set_status(ShareStatus::Standby);
    return 0;
}

void ShareWorker::run_round(const ShareSettings& settings, Clock::time_point& last_poll) {
    std::vector<ShareRequest> jobs = requests_.take_all();

    bool poll_now = poll_soon_.exchange(false);
    if (!stop_requested() && (poll_now || whole_seconds(Clock::now() - last_poll) > settings.check_time)) {
        ShareClient client(settings.server_address, settings.server_port, settings.access);
        attach(&client, true);
        poll_messages(client, settings);
        attach(nullptr, false);
        last_poll = Clock::now();
    }

    // A commit taken now carries a newer copy of its pages than one waiting for a retry.
    for (const ShareRequest& job : jobs)
        if (const auto* commit = std::get_if<CommitRequest>(&job))
            for (const auto& package : commit->packages)
                std::erase_if(retries_, [&](const Retry& r) { return r.package->address == package->address; });

    for (ShareRequest& job : jobs) {
        auto* query = std::get_if<QueryRequest>(&job);
        if (query != nullptr && stop_requested()) continue;
        ShareClient client(settings.server_address, settings.server_port, settings.access);
        client.set_subscriber_id(mailbox_.subscriber_id());
        attach(&client, query != nullptr);
        if (query != nullptr) {
            run_query(client, *query);
        } else if (auto* commit = std::get_if<CommitRequest>(&job)) {
            run_commit(client, *commit);
        } else if (auto* erase = std::get_if<DeleteRequest>(&job)) {
            run_delete(client, *erase);
        }
        attach(nullptr, false);
    }
    run_retries();
}

void ShareWorker::run_retries() {
    // The last round (a stop) tries every waiting commit once more, due or not.
    bool all = stop_requested();
    std::vector<Retry> due;
    auto now = Clock::now();
    for (auto it = retries_.begin(); it != retries_.end();) {
        if (all || it->due <= now) {
            due.push_back(std::move(*it));
            it = retries_.erase(it);
        } else {
            ++it;
        }
    }
    count_retries();
    for (Retry& retry : due) {
        const ShareSettings settings = mailbox_.settings();
        ShareClient client(settings.server_address, settings.server_port, settings.access);
        client.set_subscriber_id(mailbox_.subscriber_id());
        attach(&client, false);
        set_status(ShareStatus::Committing);
        commit_one(client, std::move(retry.package), retry.backoff);
        attach(nullptr, false);
    }
}

void ShareWorker::poll_messages(ShareClient& client, const ShareSettings& settings) {
    std::vector<InstantMessage> messages;
    if (!client.poll(settings.user_name, messages) || messages.empty()) return;
    mailbox_.add_messages(messages);
    post_until_taken([this] { return poster_.post_messages_received(); });
}

void ShareWorker::run_query(ShareClient& client, const QueryRequest& request) {
    set_status(ShareStatus::Searching);
    ShareClient::QueryResult result = client.query(request.query);
    if (!result.success || !result.found) return;
    set_status(ShareStatus::Downloading);
    tarn::dlog() << request.query.address << tarn::sjis_literal("をダウンロード\n");
    std::unique_ptr<memo::MemoPackage> package = client.fetch(request.query.address);
    if (!package) return;
    // A reply carrying another page's package would overwrite that page's memo, a private
    // one included: only the page asked for is taken.
    if (memo::store_key(package->address) != memo::store_key(request.query.address)) return;
    deliver_package(std::move(package));
}

void ShareWorker::run_commit(ShareClient& client, CommitRequest& request) {
    set_status(ShareStatus::Committing);
    for (auto& package : request.packages) commit_one(client, std::move(package), std::chrono::seconds(0));
}

void ShareWorker::commit_one(ShareClient& client, std::unique_ptr<memo::MemoPackage> package,
                             std::chrono::seconds backoff) {
    CommitOutcome outcome;
    for (std::size_t i = 0; i < package->object_count(); ++i) outcome.sent.push_back(package->object_at(i)->id());
    ShareClient::CommitResult result = client.commit(*package);
    if (!result.success) {
        // The server is down or could not store it: the page stays modified on the
        // user-interface side and this copy is sent again later, less and less often.
        backoff = backoff.count() == 0 ? kFirstRetry : std::min(backoff * 2, kLongestRetry);
        retries_.push_back({std::move(package), Clock::now() + backoff, backoff});
        count_retries();
        return;
    }
    count_retries();
    if (result.stored) {
        result.stored->revision = package->revision;
        result.stored->time_from_server = true;
        outcome.stored = std::move(result.stored);
    } else {
        // Stored, but its copy did not come back: the merged package is what was stored.
        package->last_receive = memo::now();
        outcome.stored = std::move(package);
    }
    mailbox_.add_commit(std::move(outcome));
    post_until_taken([this] { return poster_.post_packages_received(); });
}

void ShareWorker::count_retries() { retry_count_ = retries_.size(); }

void ShareWorker::set_status(ShareStatus status) {
    if (mailbox_.set_status(status)) poster_.post_status_changed();
}

void ShareWorker::run_delete(ShareClient& client, const DeleteRequest& request) {
    set_status(ShareStatus::Deleting);
    client.delete_package(request.address);
}

void ShareWorker::deliver_package(std::unique_ptr<memo::MemoPackage> package) {
    mailbox_.add_package(std::move(package));
    post_until_taken([this] { return poster_.post_packages_received(); });
}

}  // namespace share
