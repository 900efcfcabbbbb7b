// Chunk tree throughput against a plain memcpy of the same bytes, in one run.
// Run: build/bin/bench_chunks  (the MB/s columns compare directly)
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "foundation/stream/Chunk.h"
#include "foundation/stream/StringValue.h"

namespace {

constexpr int kObjects = 2000;

// A package-like tree: one parent with many object chunks of values, strings and a blob.
tarn::Chunk build_tree() {
    tarn::Chunk root(tarn::make_tag("PACK"));
    std::string blob(2048, 'p');
    for (int i = 0; i < kObjects; ++i) {
        tarn::Chunk object(tarn::make_tag("OBJ_"));
        object.payload() << std::int32_t{i} << std::int64_t{1700000000} << 0.5f << true;
        tarn::write_string(object.payload(), "http://example.test/page");
        object.payload().write(blob.data(), blob.size());
        tarn::write_chunk(root.payload(), object);
    }
    return root;
}

void BM_ChunkWrite(benchmark::State& state) {
    tarn::Chunk root = build_tree();
    for (auto _ : state) {
        tarn::MemoryStream out;
        tarn::write_chunk(out, root);
        benchmark::DoNotOptimize(out.bytes().data());
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(out.size()));
    }
}

void BM_ChunkRead(benchmark::State& state) {
    tarn::MemoryStream wire;
    tarn::write_chunk(wire, build_tree());
    std::string bytes(wire.bytes());
    std::string blob(2048, '\0');
    for (auto _ : state) {
        tarn::MemoryStream in(bytes);
        tarn::Chunk root, object;
        tarn::read_chunk(in, root);
        while (tarn::next_subchunk(root, object)) {
            std::int32_t id;
            std::int64_t time;
            float f;
            bool b;
            std::string address;
            object.payload() >> id >> time >> f >> b;
            tarn::read_string(object.payload(), address);
            object.payload().read(blob.data(), blob.size());
            benchmark::DoNotOptimize(address.data());
        }
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(bytes.size()));
    }
}

// The baseline: copying the same number of bytes, the least any reader or writer must do.
void BM_MemcpyBaseline(benchmark::State& state) {
    tarn::MemoryStream wire;
    tarn::write_chunk(wire, build_tree());
    std::vector<char> from(wire.bytes().begin(), wire.bytes().end());
    std::vector<char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(from.size()));
    }
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline);
BENCHMARK(BM_ChunkWrite);
BENCHMARK(BM_ChunkRead);
BENCHMARK_MAIN();
