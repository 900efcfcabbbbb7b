/*
 * Each call is passed on to the user list or the message store while holding the shared store
 * lock, so calls from different threads never touch either at once. The file name given at
 * construction serves both `load` and `save`.
 */
#include "server/LocalMessageCenter.h"

#include "foundation/net/ScopedLock.h"

namespace server {

LocalMessageCenter::LocalMessageCenter(tarn::Lock& store_lock, std::string users_file)
    : store_lock_(store_lock), users_file_(std::move(users_file)) {}

bool LocalMessageCenter::load() {
    tarn::ScopedLock lock(store_lock_);
    return users_.load(users_file_);
}

void LocalMessageCenter::send(const share::InstantMessage& message) {
    tarn::ScopedLock lock(store_lock_);
    messages_.store(message);
}

std::vector<share::InstantMessage> LocalMessageCenter::poll(const std::string& user, int keep_days) {
    tarn::ScopedLock lock(store_lock_);
    // The name is noted as seen before its messages are collected, under the same hold of the
    // lock.
    users_.seen(user);
    return messages_.collect(user, keep_days);
}

std::vector<std::string> LocalMessageCenter::users() {
    tarn::ScopedLock lock(store_lock_);
    return users_.names();
}

bool LocalMessageCenter::save() {
    tarn::ScopedLock lock(store_lock_);
    return users_.save(users_file_);
}

}  // namespace server
