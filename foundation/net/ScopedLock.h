#pragma once

#include "foundation/net/Lock.h"

namespace tarn {

// Holds a `Lock` for the lifetime of the object, so every path out of a block, an
// exception included, releases it.
class ScopedLock {
public:
    explicit ScopedLock(Lock& lock) : lock_(lock) { lock_.lock(); }
    ~ScopedLock() { lock_.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& lock_;
};

}  // namespace tarn
