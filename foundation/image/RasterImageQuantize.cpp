/*
 * Reduces a picture to at most 256 colours by median cut. It first counts each distinct pixel
 * word. When there are few enough, it copies them unchanged. Otherwise it splits the colour list
 * into boxes, each time taking the box with the widest channel spread and cutting it at its
 * weighted median, until there are 256 boxes or none can be split. Each box's weighted average
 * becomes a palette entry, and every pixel is mapped to its nearest entry.
 */
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/image/RasterImage.h"

// Median cut over the distinct colours of the picture (B, G, R, A as one 32-bit word),
// weighted by how often each occurs. A picture of at most 256 colours keeps them exactly.

namespace tarn {

namespace {

struct Entry {
    std::uint32_t color;
    std::uint32_t count;
};

std::uint8_t channel(std::uint32_t color, int c) { return static_cast<std::uint8_t>(color >> (8 * c)); }

struct Box {
    std::size_t begin, end;  // range of the colour list
    int widest = 0;          // channel with the largest spread
    int spread = 0;

    void measure(const std::vector<Entry>& colors) {
        int low[4] = {255, 255, 255, 255};
        int high[4] = {0, 0, 0, 0};
        for (std::size_t i = begin; i < end; ++i) {
            for (int c = 0; c < 4; ++c) {
                low[c] = std::min<int>(low[c], channel(colors[i].color, c));
                high[c] = std::max<int>(high[c], channel(colors[i].color, c));
            }
        }
        // Starting below zero lets the first channel win even when every spread is 0; with the
        // strict test, a tie keeps the lower channel index.
        spread = -1;
        for (int c = 0; c < 4; ++c) {
            if (high[c] - low[c] > spread) {
                spread = high[c] - low[c];
                widest = c;
            }
        }
        // A box of one colour gets spread 0, so the split loop never picks it.
        if (end - begin < 2) spread = 0;
    }
};

std::uint32_t average(const std::vector<Entry>& colors, const Box& box) {
    std::uint64_t sum[4] = {0, 0, 0, 0};
    std::uint64_t total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 4; ++c) sum[c] += std::uint64_t{channel(colors[i].color, c)} * colors[i].count;
        total += colors[i].count;
    }
    std::uint32_t color = 0;
    // Adding half the total rounds to nearest: values 10 (count 1) and 13 (count 2) give (36 + 1)
    // / 3 = 12. Total is never 0 because every box holds at least one colour with a count of at
    // least 1.
    for (int c = 0; c < 4; ++c) color |= static_cast<std::uint32_t>((sum[c] + total / 2) / total) << (8 * c);
    return color;
}

std::uint32_t nearest(const std::vector<std::uint32_t>& palette, std::uint32_t color) {
    std::uint32_t best = palette.front();
    // Above the largest possible distance (4 * 255 * 255 = 260100), so the first candidate always
    // replaces it; on ties the earlier palette entry stays.
    int best_distance = 1 << 30;
    for (std::uint32_t candidate : palette) {
        int distance = 0;
        for (int c = 0; c < 4; ++c) {
            const int delta = channel(candidate, c) - channel(color, c);
            distance += delta * delta;
        }
        if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
        }
    }
    return best;
}

}  // namespace

void RasterImage::quantize_to(RasterImage& target) const {
    // Quantizing into itself would have create release the source pixels before they are read, so
    // the work is done from a copy.
    if (&target == this) {
        RasterImage copy(*this);
        copy.quantize_to(target);
        return;
    }
    target.create(width_, height_);
    if (empty()) return;

    std::unordered_map<std::uint32_t, std::uint32_t> histogram;
    for (std::uint32_t color : pixels_) ++histogram[color];
    if (histogram.size() <= 256) {
        // create already set the size, so only the pixel words are taken over.
        target.pixels_ = pixels_;
        return;
    }

    std::vector<Entry> colors;
    colors.reserve(histogram.size());
    for (const auto& [color, count] : histogram) colors.push_back({color, count});

    std::vector<Box> boxes{Box{0, colors.size()}};
    boxes.front().measure(colors);
    while (boxes.size() < 256) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.spread < b.spread; });
        // Stops once no box holds two or more colours.
        if (widest->spread <= 0) break;
        Box box = *widest;
        const int c = box.widest;
        std::sort(colors.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  colors.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [c](const Entry& a, const Entry& b) { return channel(a.color, c) < channel(b.color, c); });
        // Split at the weighted median, keeping at least one colour on each side.
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += colors[i].count;
        std::uint64_t running = 0;
        // The loop stops one short of the end, so the high side keeps at least one colour. Counts
        // 5, 1, 1, 1 (total 8) split after the first; counts 1, 1, 1, 5 split before the last.
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            running += colors[i].count;
            split = i + 1;
            if (running * 2 >= total) break;
        }
        Box low{box.begin, split};
        Box high{split, box.end};
        low.measure(colors);
        high.measure(colors);
        *widest = low;
        boxes.push_back(high);
    }

    std::vector<std::uint32_t> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes) palette.push_back(average(colors, box));

    std::unordered_map<std::uint32_t, std::uint32_t> mapping;
    mapping.reserve(histogram.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // Caching by colour runs nearest once per distinct colour rather than once per pixel.
        auto [it, fresh] = mapping.try_emplace(pixels_[i], 0);
        if (fresh) it->second = nearest(palette, pixels_[i]);
        target.pixels_[i] = it->second;
    }
}

}  // namespace tarn
