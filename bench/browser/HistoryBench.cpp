// Start-up with a large address history, and one keystroke's suggestions, against a plain
// copy of the same bytes in the same run.
// Run: build/bin/bench_history  (compare the bytes/s of each against BM_CopyBaseline at the same size)
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/address/AddressCompletion.h"
#include "browser/history/HistoryFile.h"

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

std::vector<pelko::VisitRecord> records(int count) {
    std::vector<pelko::VisitRecord> list;
    for (int i = 0; i < count; ++i)
        list.push_back({"https://www.example" + std::to_string(i % 97) + ".test/articles/" +
                            std::to_string(i) + "/index.html",
                        kNow - count + i});
    return list;
}

const std::string& file_bytes(int count) {
    static std::vector<std::pair<int, std::string>> cache;
    for (const auto& [n, bytes] : cache)
        if (n == count) return bytes;
    cache.emplace_back(count, pelko::encode_history(records(count)));
    return cache.back().second;
}

void BM_CopyBaseline(benchmark::State& state) {
    const std::string& bytes = file_bytes(static_cast<int>(state.range(0)));
    std::vector<char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_DecodeHistory(benchmark::State& state) {
    const std::string& bytes = file_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pelko::decode_history(bytes, pelko::utc_date).records.data());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// What the start does: decode, then record every visit (expiry, lookups, sorting).
void BM_LoadHistory(benchmark::State& state) {
    const std::string& bytes = file_bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pelko::AddressHistory history;
        const pelko::DecodedHistory decoded = pelko::decode_history(bytes, pelko::utc_date);
        history.reserve(decoded.records.size());
        for (const pelko::VisitRecord& record : decoded.records)
            history.RecordVisit(record.address, record.time, kNow);
        benchmark::DoNotOptimize(history.records().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// One keystroke in the address box: every address searched for the text.
void BM_Suggestions(benchmark::State& state) {
    const std::vector<pelko::VisitRecord> list = records(static_cast<int>(state.range(0)));
    std::int64_t bytes = 0;
    for (const pelko::VisitRecord& record : list) bytes += static_cast<int64_t>(record.address.size());
    for (auto _ : state) benchmark::DoNotOptimize(pelko::address_suggestions(list, "example42").data());
    state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK(BM_CopyBaseline)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_DecodeHistory)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_LoadHistory)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_Suggestions)->Arg(1000)->Arg(10000)->Arg(50000);

}  // namespace

BENCHMARK_MAIN();
