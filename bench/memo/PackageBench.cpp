// A package of 10,000 strokes written and read, against a raw copy of the same bytes.
// Run: build/bin/bench_package
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "memo/MemoPackage.h"
#include "memo/StrokeObject.h"

namespace {

// Fills the caller's package with 10,000 strokes of 20 points each, owned by "bench", writes it to
// a memory stream and returns those bytes, so each benchmark holds both the objects and their
// encoding.
std::string package_bytes(memo::MemoPackage& package) {
    package.address = "http://bench.test/page";
    for (int i = 0; i < 10000; ++i) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        // Stroke i's point p is (i + p, 2i + p): stroke 3, point 2 is (5, 8).
        for (int p = 0; p < 20; ++p) stroke->points.push_back({i + p, i * 2 + p});
        stroke->set_owner("bench");
        package.add_object(std::move(stroke));
    }
    tarn::MemoryStream out;
    package.write(out);
    return std::string(out.bytes());
}

void BM_PackageWrite(benchmark::State& state) {
    memo::MemoPackage package;
    // Only the size of these bytes is used here, so write throughput is counted over the same
    // bytes as read and copy.
    std::string bytes = package_bytes(package);
    for (auto _ : state) {
        tarn::MemoryStream out;
        package.write(out);
        benchmark::DoNotOptimize(out.bytes().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_PackageRead(benchmark::State& state) {
    memo::MemoPackage source;
    std::string bytes = package_bytes(source);
    for (auto _ : state) {
        // Each round reads into a new, empty package, so objects do not pile up from round to
        // round.
        tarn::MemoryStream in(bytes);
        memo::MemoPackage package;
        package.read(in);
        benchmark::DoNotOptimize(package.object_count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_RawCopyBaseline(benchmark::State& state) {
    memo::MemoPackage source;
    std::string bytes = package_bytes(source);
    std::vector<char> to(bytes.size());
    for (auto _ : state) {
        // The floor: one copy of the same bytes.
        std::memcpy(to.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

// Registered first, so the floor prints above the figures it is set against.
BENCHMARK(BM_RawCopyBaseline);
BENCHMARK(BM_PackageWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageRead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
