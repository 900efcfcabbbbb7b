// Tile rendering of a long page with 10,000 strokes, against floors measured in the same run:
// blitting a cached tile and copying a tile's bytes.
// Run: build/bin/bench_layer
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "foundation/image/CairoInterop.h"
#include "LongPage.h"
#include "layer/render/CanvasPixels.h"
#include "layer/render/TileCache.h"
#include "memo/EffectObject.h"
#include "memo/StrokeObject.h"

namespace {

using long_page::kStrokes;
using long_page::random_stroke;

constexpr int kTile = 512;
const layer::Box kViewport = layer::Box::sized(0, 9800, 1280, 1024);  // over three rows of tiles

// The page, built once: deterministic, the same in every run.
memo::MemoPackage& page() {
    static memo::MemoPackage* package = [] {
        auto* p = new memo::MemoPackage;
        p->address = "http://bench.test/long";
        std::mt19937 random(long_page::kSeed);
        for (int i = 0; i < kStrokes; ++i) p->add_object(random_stroke(random));
        return p;
    }();
    return *package;
}

layer::PackageList packages() {
    static const memo::MemoPackage* list[] = {&page()};
    return layer::PackageList(list);
}

cairo_antialias_t antialias_of(const benchmark::State& state) {
    return state.range(0) == 0 ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_FAST;
}

void report_tiles(benchmark::State& state, const layer::TileCache& cache) {
    state.counters["tiles"] = static_cast<double>(cache.tile_count());
    state.counters["tile_MiB"] = static_cast<double>(cache.memory_bytes()) / (1 << 20);
}

// Floor: one cached 512 x 512 tile painted onto a view-sized surface.
void BM_FloorBlitCachedTile(benchmark::State& state) {
    tarn::RasterImage view, tile;
    tarn::CairoSurfacePtr target = tarn::create_drawing_surface(view, 1280, 1024);
    tarn::CairoSurfacePtr source = tarn::create_drawing_surface(tile, kTile, kTile);
    cairo_t* cr = cairo_create(target.get());
    for (auto _ : state) {
        cairo_set_source_surface(cr, source.get(), 256, 256);
        cairo_paint(cr);
        cairo_surface_flush(target.get());
        benchmark::DoNotOptimize(view.data());
    }
    cairo_destroy(cr);
}

// Floor: the bytes of one tile copied once.
void BM_FloorCopyTileBytes(benchmark::State& state) {
    tarn::RasterImage tile(kTile, kTile);
    std::vector<std::uint8_t> out(tile.byte_size());
    for (auto _ : state) {
        std::memcpy(out.data(), tile.data(), tile.byte_size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tile.byte_size()));
}

// Indexing every object of the page, as after a page load or a received package.
void BM_IndexWholePage(benchmark::State& state) {
    layer::TileRenderer renderer(nullptr);
    for (auto _ : state) {
        layer::TileCache cache(renderer);
        cache.reset(packages());
        benchmark::ClobberMemory();
    }
}

// The first paint of one 1280 x 1024 view: every tile it needs, from nothing.
void BM_FirstViewport(benchmark::State& state) {
    layer::TileRenderer renderer(nullptr);
    renderer.set_antialias(antialias_of(state));
    std::size_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<layer::TileCache>(renderer, layer::TileCacheOptions{kTile, std::size_t{48} << 20, 0});
        cache->reset(packages());
        state.ResumeTiming();
        sent = cache->update(kViewport, packages(), nullptr).size();
        state.PauseTiming();
        report_tiles(state, *cache);
        cache.reset();
        state.ResumeTiming();
    }
    state.counters["sent"] = static_cast<double>(sent);
}

// The first view again, under an area effect as large as the view, from page pixels.
void BM_FirstViewportUnderEffect(benchmark::State& state) {
    memo::MemoPackage effects;
    effects.address = "http://bench.test/effects";
    auto effect = std::make_unique<memo::EffectObject>();
    effect->operation = static_cast<std::int32_t>(state.range(0));
    effect->set_rect({0, static_cast<std::int32_t>(kViewport.top), 1280, static_cast<std::int32_t>(kViewport.bottom)});
    effects.add_object(std::move(effect));
    const memo::MemoPackage* list[] = {&page(), &effects};
    const layer::SnapshotPixels pixels(tarn::RasterImage(1280, 1024), kViewport.left, kViewport.top);
    layer::TileRenderer renderer(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<layer::TileCache>(renderer, layer::TileCacheOptions{kTile, std::size_t{48} << 20, 0});
        cache->reset(layer::PackageList(list));
        state.ResumeTiming();
        cache->update(kViewport, layer::PackageList(list), &pixels);
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
}

// After an edit (a stroke added in the view, or one moved), the repaint of its damage only.
void BM_RepaintAfterEdit(benchmark::State& state) {
    const bool move = state.range(1) != 0;
    layer::TileRenderer renderer(nullptr);
    renderer.set_antialias(antialias_of(state));
    layer::TileCache cache(renderer, layer::TileCacheOptions{kTile, std::size_t{48} << 20, 0});
    cache.reset(packages());
    cache.update(kViewport, packages(), nullptr);
    memo::MemoPackage& package = page();
    std::mt19937 random(7);
    // A stroke of the view to move back and forth.
    memo::MemoObject* moving = nullptr;
    for (std::size_t i = 0; i < package.object_count() && moving == nullptr; ++i) {
        const memo::Rect b = package.object_at(i)->GetBounds();
        if (b.top > kViewport.top + 100 && b.bottom < kViewport.bottom - 100) moving = package.object_at(i);
    }
    int direction = 1;
    std::size_t repainted = 0;
    for (auto _ : state) {
        if (move) {
            moving->MoveBy(9 * direction, 9 * direction);
            direction = -direction;
            cache.object_changed(package, *moving);
            repainted = cache.update(kViewport, packages(), nullptr).size();
        } else {
            auto stroke = random_stroke(random);
            stroke->MoveBy(0, static_cast<std::int32_t>(kViewport.top + 300) - stroke->points[0].y);
            memo::MemoObject* added = package.add_object(std::move(stroke));
            cache.object_changed(package, *added);
            repainted = cache.update(kViewport, packages(), nullptr).size();
            state.PauseTiming();
            const memo::ObjectId id = added->id();
            package.remove_object(added);
            cache.object_removed(package.address, id);
            cache.update(kViewport, packages(), nullptr);
            state.ResumeTiming();
        }
    }
    state.counters["tiles_sent"] = static_cast<double>(repainted);
    report_tiles(state, cache);
}

// One tile's pixels in the byte order the page's canvas takes, ready to send.
void BM_TileForTransfer(benchmark::State& state) {
    layer::TileRenderer renderer(nullptr);
    layer::TileCache cache(renderer, layer::TileCacheOptions{kTile, std::size_t{48} << 20, 0});
    cache.reset(packages());
    cache.update(kViewport, packages(), nullptr);
    const tarn::RasterImage* tile = cache.tile(layer::TileKey{0, 20});
    std::vector<std::uint8_t> out(tile->byte_size());
    for (auto _ : state) {
        layer::to_canvas_rgba(*tile, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tile->byte_size()));
    state.counters["bytes"] = static_cast<double>(tile->byte_size());
}

BENCHMARK(BM_FloorBlitCachedTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorCopyTileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstViewport)->ArgName("fast_aa")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstViewportUnderEffect)->ArgName("operation")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAfterEdit)->ArgNames({"fast_aa", "move"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileForTransfer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
