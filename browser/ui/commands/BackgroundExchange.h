#pragma once

#include <functional>
#include <memory>

namespace pelko {

// Runs a server exchange away from the user-interface thread: `work` runs on a thread of
// its own and answers what is to happen with its result, which then runs on the main loop,
// unless `alive` expired meanwhile (its owner went). `work` must hold copies only.
void run_in_background(std::function<std::function<void()>()> work, std::weak_ptr<const bool> alive);

// Runs `task` on the main loop, unless `alive` expired by then. Any thread (a worker's
// answer goes home this way).
void post_to_main_loop(std::function<void()> task, std::weak_ptr<const bool> alive);

}  // namespace pelko
