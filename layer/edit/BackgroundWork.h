#pragma once

#include <functional>

namespace layer {

// Runs work off the user-interface thread. The work returns what is to run on the
// user-interface thread once it is done; that part checks whether its owner still lives.
// The work touches nothing but what it was given (no packages, no layer).
class BackgroundWork {
public:
    using Work = std::function<std::function<void()>()>;
    virtual ~BackgroundWork() = default;
    virtual void run(Work work) = 0;
};

// Runs the work at once, on the calling thread (tests, and layers without a worker).
class InlineWork : public BackgroundWork {
public:
    void run(Work work) override {
        if (std::function<void()> then = work()) then();
    }
};

}  // namespace layer
