#include "foundation/image/Scaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/image/RasterImage.h"

namespace tarn {

namespace {

enum class Rule { Nearest, Smooth, Quadratic, Cubic };

struct Tap {
    std::int32_t index;
    std::int32_t weight;
};

// The taps of every destination index along one axis: destination j reads
// taps[first[j] .. first[j + 1]) and divides the weighted sum by divisor[j].
struct AxisPlan {
    std::vector<Tap> taps;
    std::vector<std::size_t> first;
    std::vector<std::int32_t> divisor;

    void begin() { first.push_back(taps.size()); }
    void end(std::int32_t div) { divisor.push_back(div); }
};

std::int32_t clamp_index(std::int64_t i, std::int32_t size) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, size - 1));
}

// Source position of destination index j when growing: both ends line up.
double grow_position(std::int32_t j, std::int32_t s, std::int32_t d) {
    return d > 1 ? static_cast<double>(j) * (s - 1) / (d - 1) : 0.0;
}

AxisPlan plan_axis(Rule rule, std::int32_t s, std::int32_t d) {
    AxisPlan plan;
    plan.taps.reserve(static_cast<std::size_t>(std::max(s, d)) * 2);
    if (rule == Rule::Nearest || s == d) {
        for (std::int32_t j = 0; j < d; ++j) {
            plan.begin();
            plan.taps.push_back({clamp_index(std::int64_t{j} * s / d, s), 1});
            plan.end(1);
        }
    } else if (d < s) {
        // Every source index i lands in destination min(D - 1, i * D / (S - 1)); each
        // destination pixel is the plain average of what landed in it.
        std::vector<std::vector<std::int32_t>> buckets(static_cast<std::size_t>(d));
        for (std::int32_t i = 0; i < s; ++i) {
            const std::int64_t j = std::min<std::int64_t>(d - 1, std::int64_t{i} * d / (s - 1));
            buckets[static_cast<std::size_t>(j)].push_back(i);
        }
        for (const auto& bucket : buckets) {
            plan.begin();
            for (std::int32_t i : bucket) plan.taps.push_back({i, 1});
            plan.end(std::max<std::int32_t>(1, static_cast<std::int32_t>(bucket.size())));
        }
    } else if (rule == Rule::Smooth) {
        // Linear between the two neighbours with an 8-bit weight: (a(255 - w) + b w) >> 8.
        for (std::int32_t j = 0; j < d; ++j) {
            const std::int64_t fixed = d > 1 ? std::int64_t{j} * (s - 1) * 256 / (d - 1) : 0;
            const std::int32_t i = static_cast<std::int32_t>(fixed >> 8);
            const std::int32_t w = static_cast<std::int32_t>(fixed & 255);
            plan.begin();
            plan.taps.push_back({clamp_index(i, s), 255 - w});
            plan.taps.push_back({clamp_index(i + 1, s), w});
            plan.end(256);
        }
    } else if (rule == Rule::Quadratic) {
        // Quadratic B-spline over three taps; t = 0 lies halfway between the first two.
        for (std::int32_t j = 0; j < d; ++j) {
            const double u = grow_position(j, s, d) + 0.5;
            const double base = std::floor(u);
            const double t = u - base;
            const std::int64_t i = static_cast<std::int64_t>(base);
            const std::int32_t w0 = static_cast<std::int32_t>(std::lround((1 - t) * (1 - t) / 2 * 255));
            const std::int32_t w2 = static_cast<std::int32_t>(std::lround(t * t / 2 * 255));
            plan.begin();
            plan.taps.push_back({clamp_index(i - 1, s), w0});
            plan.taps.push_back({clamp_index(i, s), 255 - w0 - w2});
            plan.taps.push_back({clamp_index(i + 1, s), w2});
            plan.end(255);
        }
    } else {
        // Cubic Hermite between taps i and i + 1, the tangents taken from the outer taps
        // ((p[i+1] - p[i-1]) / 2 and (p[i+2] - p[i]) / 2), folded into four tap weights.
        for (std::int32_t j = 0; j < d; ++j) {
            const double pos = grow_position(j, s, d);
            const double base = std::floor(pos);
            const double t = pos - base;
            const std::int64_t i = static_cast<std::int64_t>(base);
            const double h01 = t * t * (3 - 2 * t);
            const double h10 = t * (1 - t) * (1 - t);
            const double h11 = t * t * (t - 1);
            const std::int32_t wm = static_cast<std::int32_t>(std::lround(-h10 / 2 * 255));
            const std::int32_t w1 = static_cast<std::int32_t>(std::lround((h01 + h10 / 2) * 255));
            const std::int32_t w2 = static_cast<std::int32_t>(std::lround(h11 / 2 * 255));
            plan.begin();
            plan.taps.push_back({clamp_index(i - 1, s), wm});
            // h00 - h11 / 2, taken as the rest so that the four weights add up to 255
            plan.taps.push_back({clamp_index(i, s), 255 - wm - w1 - w2});
            plan.taps.push_back({clamp_index(i + 1, s), w1});
            plan.taps.push_back({clamp_index(i + 2, s), w2});
            plan.end(255);
        }
    }
    plan.first.push_back(plan.taps.size());
    return plan;
}

// Resamples `lines` lines of four-byte pixels along one axis. Pixel k of line n of the
// source is at source + n * line_step + k * pixel_step (likewise for the destination).
void apply_plan(const AxisPlan& plan, std::int32_t lines, const std::uint8_t* source,
                std::ptrdiff_t source_line, std::ptrdiff_t source_pixel, std::uint8_t* destination,
                std::ptrdiff_t destination_line, std::ptrdiff_t destination_pixel) {
    const std::size_t count = plan.divisor.size();
    for (std::int32_t n = 0; n < lines; ++n) {
        const std::uint8_t* in = source + n * source_line;
        std::uint8_t* out = destination + n * destination_line;
        for (std::size_t j = 0; j < count; ++j) {
            std::int32_t sum[4] = {0, 0, 0, 0};
            for (std::size_t k = plan.first[j]; k < plan.first[j + 1]; ++k) {
                const std::uint8_t* p = in + plan.taps[k].index * source_pixel;
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * plan.taps[k].weight;
            }
            std::uint8_t* q = out + static_cast<std::ptrdiff_t>(j) * destination_pixel;
            for (int c = 0; c < 4; ++c)
                q[c] = static_cast<std::uint8_t>(std::clamp(sum[c] / plan.divisor[j], 0, 255));
        }
    }
}

class RuleScaler final : public Scaler {
public:
    explicit RuleScaler(Rule rule) : rule_(rule) {}

    bool scale(RasterImage& destination, const RasterImage& source, std::int32_t x, std::int32_t y,
               std::int32_t width, std::int32_t height) const override {
        if (destination.empty() || source.empty() || width <= 0 || height <= 0 || x < 0 || y < 0 ||
            x > source.width() - width || y > source.height() - height) {
            return false;
        }
        const std::int32_t dw = destination.width();
        const std::int32_t dh = destination.height();
        Rule rule = rule_;
        if ((rule == Rule::Quadratic || rule == Rule::Cubic) && !(dw > width && dh > height))
            rule = Rule::Smooth;

        // Horizontally into dw x height, then vertically into the destination.
        RasterImage across(dw, height);
        const AxisPlan horizontal = plan_axis(rule, width, dw);
        const auto source_row = static_cast<std::ptrdiff_t>(source.row_bytes());
        const auto across_row = static_cast<std::ptrdiff_t>(across.row_bytes());
        apply_plan(horizontal, height, source.pixel(x, y), source_row, 4, across.data(), across_row, 4);
        const AxisPlan vertical = plan_axis(rule, height, dh);
        apply_plan(vertical, dw, across.data(), 4, across_row, destination.data(), 4,
                   static_cast<std::ptrdiff_t>(destination.row_bytes()));
        return true;
    }

private:
    Rule rule_;
};

}  // namespace

const Scaler& Scaler::nearest() {
    static const RuleScaler instance(Rule::Nearest);
    return instance;
}

const Scaler& Scaler::smooth() {
    static const RuleScaler instance(Rule::Smooth);
    return instance;
}

const Scaler& Scaler::quadratic() {
    static const RuleScaler instance(Rule::Quadratic);
    return instance;
}

const Scaler& Scaler::cubic() {
    static const RuleScaler instance(Rule::Cubic);
    return instance;
}

}  // namespace tarn
