#pragma once

// The median and 99th percentile of a bench's samples.
#include <algorithm>
#include <vector>

struct Percentiles {
    double median = 0, p99 = 0;
};

inline Percentiles percentiles_of(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) return {};
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}
