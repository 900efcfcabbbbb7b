#include "server/pg/PgMessageCenter.h"

#include <algorithm>

#include "memo/Clock.h"
#include "server/UserList.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgNotice.h"
#include "server/pg/PgPool.h"

namespace server {

namespace {
constexpr std::int64_t kDay = 24 * 60 * 60;

// One statement, so one poll is all or nothing: note the poller, forget long unseen names,
// drop old messages of others, hand over the poller's (the CTEs see the rows as they were
// before the statement, hence the poller is kept out of the two cleanups).
const char kPoll[] =
    "WITH seen AS ("
    "  INSERT INTO vantord.users (name, last_seen) VALUES ($1, $2) ON CONFLICT (name) "
    "  DO UPDATE SET last_seen = greatest(vantord.users.last_seen, EXCLUDED.last_seen)), "
    "forgotten AS (DELETE FROM vantord.users WHERE last_seen <= $3 AND name <> $1), "
    "expired AS (DELETE FROM vantord.messages WHERE received <= $4 AND recipient <> $1) "
    "DELETE FROM vantord.messages WHERE recipient = $1 RETURNING id, sender, recipient, body";
}  // namespace

PgMessageCenter::PgMessageCenter(std::shared_ptr<PgPool> pool) : pool_(std::move(pool)) {}

PgMessageCenter::~PgMessageCenter() = default;

void PgMessageCenter::send(const share::InstantMessage& message) {
    pool_->run([&](PgConnection& db) {
        PgResult queued = db.exec(
            "INSERT INTO vantord.messages (sender, recipient, body, received) VALUES ($1, $2, $3, $4) "
            "RETURNING id",
            PgParams().bytes(message.sender).bytes(message.recipient).bytes(message.text).int64(memo::now()));
        PgNotice::send(db, PgNotice::message_queued(message.recipient, queued.int64(0, 0)));
    });
}

std::vector<share::InstantMessage> PgMessageCenter::poll(const std::string& user, int keep_days) {
    const memo::Time current = memo::now();
    // Whole days as the memory store counts them: older than `keep_days` whole days.
    const std::int64_t expired = current - (static_cast<std::int64_t>(keep_days) + 1) * kDay;
    std::vector<std::pair<std::int64_t, share::InstantMessage>> taken;
    pool_->run([&](PgConnection& db) {
        taken.clear();
        PgResult rows = db.exec(
            kPoll,
            PgParams().bytes(user).int64(current).int64(current - UserList::kForgetAfter).int64(expired));
        for (int i = 0; i < rows.rows(); ++i)
            taken.push_back({rows.int64(i, 0),
                             {std::string(rows.bytes(i, 1)), std::string(rows.bytes(i, 2)),
                              std::string(rows.bytes(i, 3))}});
    });
    // Newest first: the order of arrival across all servers.
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<share::InstantMessage> messages;
    messages.reserve(taken.size());
    for (auto& [id, message] : taken) messages.push_back(std::move(message));
    return messages;
}

std::vector<std::string> PgMessageCenter::users() {
    std::vector<std::string> names;
    pool_->run([&](PgConnection& db) {
        names.clear();
        PgResult rows = db.exec("SELECT name FROM vantord.users WHERE name <> ''::bytea ORDER BY first_seen");
        for (int i = 0; i < rows.rows(); ++i) names.emplace_back(rows.bytes(i, 0));
    });
    return names;
}

}  // namespace server
