#pragma once

#include <cstddef>

namespace allocation_probe {

// The largest single allocation made by any thread while the probe is armed. The test
// binary replaces the global operator new to keep it.
void arm();
std::size_t disarm();

}  // namespace allocation_probe
