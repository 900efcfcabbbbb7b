/*
 * Tests GestureRecognizer, which turns a mouse drag into a string of arrows. start() takes the
 * first point, add() takes each later one and finish() returns the arrows and forgets the drag.
 * The cases show that each step between consecutive points counts only if it is at least 6 pixels
 * long, that its larger axis gives the direction with ties going vertical, and that repeating the
 * last direction adds nothing. A drag with more than kMaxArrows turns gives an empty string.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "browser/input/GestureRecognizer.h"
#include "browser/settings/GestureArrows.h"

using pelko::GestureRecognizer;

namespace {

// Each arrow is a string; the length check below shows it takes two bytes of the result.
const std::string R(pelko::kArrowRight), L(pelko::kArrowLeft), U(pelko::kArrowUp), D(pelko::kArrowDown);

// points.front() needs at least one point; a single point is a plain click.
std::string recognise(const std::vector<std::pair<double, double>>& points) {
    GestureRecognizer recognizer;
    recognizer.start(points.front().first, points.front().second);
    for (std::size_t i = 1; i < points.size(); ++i) recognizer.add(points[i].first, points[i].second);
    return recognizer.finish();
}

struct Case {
    const char* what;
    std::vector<std::pair<double, double>> points;
    std::string text;
};

TEST(GestureRecognizer, TurnsStepsIntoArrows) {
    const std::vector<Case> cases = {
        {"right, down, right", {{0, 0}, {20, 0}, {40, 1}, {40, 30}, {41, 60}, {80, 60}}, R + D + R},
        {"a repeated direction is recorded once", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, R},
        {"left and up", {{100, 100}, {80, 100}, {80, 70}}, L + U},
        {"screen y grows downwards", {{0, 0}, {0, 10}}, D},
        {"a plain click", {{5, 5}}, ""},
        {"steps under 6 pixels give nothing, however far they go",
         {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {25, 0}},
         ""},
        {"a step of exactly 6 pixels counts", {{0, 0}, {6, 0}}, R},
        {"a step of 6 pixels along a diagonal counts", {{0, 0}, {3.6, 4.8}}, D},
        {"a step just under 6 pixels does not", {{0, 0}, {5.999, 0}}, ""},
        {"a diagonal with equal parts is vertical", {{0, 0}, {10, 10}, {0, 20}, {-10, 10}}, D + U},
        {"a mostly horizontal diagonal is horizontal", {{0, 0}, {10, 9}}, R},
        {"short steps between long ones are skipped", {{0, 0}, {10, 0}, {12, 3}, {12, 20}}, R + D},
    };
    // In the diagonal case, (3.6, 4.8) is exactly 6 pixels long with the larger part vertical, so
    // it counts as D.
    for (const Case& c : cases) EXPECT_EQ(recognise(c.points), c.text) << c.what;
}

TEST(GestureRecognizer, FinishForgetsTheDrag) {
    GestureRecognizer recognizer;
    recognizer.start(0, 0);
    recognizer.add(20, 0);
    EXPECT_EQ(recognizer.finish(), R);
    EXPECT_FALSE(recognizer.started());
    recognizer.start(0, 0);
    recognizer.add(0, -20);
    EXPECT_EQ(recognizer.finish(), U) << "nothing of the earlier drag is left";
}

TEST(GestureRecognizer, ALongZigZagMatchesNothingAndHoldsLittle) {
    GestureRecognizer recognizer;
    recognizer.start(0, 0);
    // Alternating x between 0 and 50 turns on every step, 100'000 turns in all, far past
    // kMaxArrows.
    for (int i = 1; i <= 100'000; ++i) recognizer.add(i % 2 == 0 ? 0 : 50, 0);
    EXPECT_EQ(recognizer.finish(), "") << "more than " << GestureRecognizer::kMaxArrows << " turns";

    recognizer.start(0, 0);
    // Exactly kMaxArrows steps, each a turn, give kMaxArrows arrows of two bytes each.
    for (std::size_t i = 1; i <= GestureRecognizer::kMaxArrows; ++i) recognizer.add(i % 2 == 0 ? 0 : 50, 0);
    EXPECT_EQ(recognizer.finish().size(), 2 * GestureRecognizer::kMaxArrows)
        << "the longest text still counts";
}

TEST(GestureRecognizer, PositionsWithoutANumberAreSkipped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The NaN and infinite points are dropped, so the steps run (0,0)→(20,0) for R and
    // (20,0)→(20,40) for D.
    EXPECT_EQ(recognise({{0, 0}, {nan, 0}, {20, 0}, {inf, 40}, {20, 40}}), R + D);
}

}  // namespace
