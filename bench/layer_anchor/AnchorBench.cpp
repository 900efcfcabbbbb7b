// A 20,000-pixel page of text (about 150,000 characters: 1,250 lines of 120) holding 1,000
// anchored objects, after the page changed. One round of the layer's background work:
// decode the document's text, index it and find every anchor (argument):
// 0 the width changed: every recorded position still holds its quote (the baseline);
// 1 a paragraph was inserted above: every quote is found exactly, elsewhere;
// 2 a paragraph was inserted above and every quote edited (one character of each changed):
//   every one is found approximately.
// Then the user-interface thread's share: placing the 1,000 objects by the boxes found.
// Goals: 1 within 50 ms, 2 within 500 ms, off the user-interface thread; the placing under
// a few milliseconds. Run: build/bin/bench_anchors
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/util/DisplayText.h"
#include "layer/anchor/ObjectPlacement.h"
#include "layer/anchor/QuoteSearch.h"
#include "memo/PrimitiveObject.h"
#include "memo/StrokeObject.h"

namespace {

constexpr std::size_t kObjects = 1000;
constexpr std::size_t kLineLength = 120;
constexpr std::size_t kLines = 1250;  // 16-pixel lines: 20,000 pixels

const char* const kWords[] = {
    "river",  "mill",    "bridge", "stone",   "harbour", "lantern", "orchard", "winter",  "copper", "meadow",
    "thread", "market",  "violin", "candle",  "ferry",   "garden",  "salt",    "pepper",  "anchor", "signal",
    "basket", "morning", "silver", "tower",   "the",     "of",      "and",     "a",       "to",     "in",
    "is",     "was",     "field",  "evening", "letter",  "window",  "harvest", "station", "paper",  "shadow"};

// Sentences of words picked by a fixed random sequence, about kLines * kLineLength long.
std::string article(std::uint32_t seed, std::size_t length) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < length) {
        text += "The";
        const int words = 8 + static_cast<int>(random() % 10);
        for (int w = 0; w < words; ++w) text += std::string(" ") + kWords[random() % std::size(kWords)];
        text += ". ";
    }
    return text;
}

struct Page {
    std::string text;
    std::vector<memo::AnchorPoint> points;
};

// The anchors as recorded on the original page (32-character quotes with 32 of context).
Page recorded_page() {
    Page page;
    page.text = article(1, kLines * kLineLength);
    std::mt19937 random(2);
    for (std::size_t i = 0; i < kObjects; ++i) {
        const std::size_t at = 64 + random() % (page.text.size() - 200);
        memo::AnchorPoint point;
        point.quote = memo::AnchorQuote{page.text.substr(at, 32), page.text.substr(at - 32, 32),
                                        page.text.substr(at + 32, 32)};
        point.position = {{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + 32)}};
        point.css = "body > article > p:nth-of-type(" + std::to_string(1 + at / 600) + ")";
        point.has_offset = true;
        point.offset = {2, 12};
        point.recorded = memo::Point{static_cast<std::int32_t>(20 + (at % kLineLength) * 8),
                                     static_cast<std::int32_t>(100 + (at / kLineLength) * 16 + 12)};
        page.points.push_back(std::move(point));
    }
    return page;
}

// The page as it is now, for the benchmark's argument.
std::string changed_text(const Page& page, int change) {
    if (change == 0) return page.text;
    if (change == 1) return article(3, 2000) + page.text;
    // One character of each quote changed (a letter of its middle word).
    std::string text = page.text;
    for (const memo::AnchorPoint& point : page.points) {
        const std::size_t at = point.position->first + 16;
        text[at] = text[at] == 'x' ? 'y' : 'x';
    }
    return article(3, 2000) + text;
}

// One round of the background work: the text as it comes from the page, then every anchor.
std::size_t find_all(const std::string& utf8, const std::vector<memo::AnchorPoint>& points,
                     std::vector<layer::TextMatch>& out) {
    const layer::AnchorText text(layer::AnchorText::decode(utf8));
    out.clear();
    std::size_t found = 0;
    for (const memo::AnchorPoint& point : points) {
        out.push_back(layer::find_anchor(text, point));
        if (out.back().method != layer::TextMatch::Method::Lost &&
            out.back().method != layer::TextMatch::Method::Element)
            ++found;
    }
    return found;
}

void BM_FindAnchors(benchmark::State& state) {
    const Page page = recorded_page();
    const std::string now = changed_text(page, static_cast<int>(state.range(0)));
    std::vector<layer::TextMatch> matches;
    std::size_t found = 0;
    for (auto _ : state) {
        found = find_all(now, page.points, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["text"] = static_cast<double>(now.size());
}

// The user-interface thread's part after the page answered with the boxes: placing each
// object and making its shown copy.
void BM_PlaceObjects(benchmark::State& state) {
    const Page page = recorded_page();
    std::vector<std::unique_ptr<memo::MemoObject>> objects;
    std::vector<memo::Anchor> anchors;
    for (std::size_t i = 0; i < kObjects; ++i) {
        memo::Anchor anchor;
        anchor.start = page.points[i];
        const memo::Point p = *anchor.start.recorded;
        if (i % 2 == 0) {
            auto box = std::make_unique<memo::PrimitiveObject>();
            box->set_rect({p.x, p.y, p.x + 80, p.y + 40});
            objects.push_back(std::move(box));
        } else {
            auto stroke = std::make_unique<memo::StrokeObject>();
            for (int k = 0; k < 20; ++k) stroke->points.push_back({p.x + k * 6, p.y + (k % 3)});
            memo::AnchorPoint end = anchor.start;
            end.recorded = stroke->points.back();
            anchor.end = end;
            objects.push_back(std::move(stroke));
        }
        anchors.push_back(std::move(anchor));
    }
    const std::vector<memo::Rect> lines = {{20, 300, 980, 316}, {20, 316, 980, 332}};
    for (auto _ : state) {
        std::size_t copies = 0;
        for (std::size_t i = 0; i < kObjects; ++i) {
            const memo::Point r = *anchors[i].start.recorded;
            const layer::PointFix start{layer::TextMatch::Method::Exact,
                                        {r.x - 2 + 40, r.y - 12 + 400, r.x + 6 + 40, r.y + 4 + 400}};
            std::optional<layer::PointFix> end;
            if (anchors[i].end) end = start;
            const layer::ObjectPlacement placement =
                layer::place_object(*objects[i], anchors[i], start, end, lines);
            copies += layer::placed_copies(*objects[i], placement).size();
        }
        benchmark::DoNotOptimize(copies);
    }
}

}  // namespace

BENCHMARK(BM_FindAnchors)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlaceObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
