#pragma once

#include <memory>
#include <random>

#include "memo/StrokeObject.h"

// The long page of the layer's benchmarks: 10,000 strokes of 20 points, width 3, spread
// over 1280 x 20,000 pixels, the same in every run for the same seed.
namespace long_page {

constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 20000;
constexpr int kStrokes = 10000;
constexpr int kPoints = 20;
constexpr unsigned kSeed = 20240601;

inline std::unique_ptr<memo::StrokeObject> random_stroke(std::mt19937& random) {
    std::uniform_int_distribution<int> x(0, kPageWidth - 1), y(0, kPageHeight - 1), step(-15, 15);
    auto stroke = std::make_unique<memo::StrokeObject>();
    stroke->width = 3;
    stroke->color = random() & 0xFFFFFF;
    memo::Point p{x(random), y(random)};
    for (int i = 0; i < kPoints; ++i) {
        stroke->points.push_back(p);
        p.x += step(random);
        p.y += step(random);
    }
    return stroke;
}

}  // namespace long_page
