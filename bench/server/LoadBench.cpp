// Load generator for Vantord: the real server core (in process, on loopback) and a minimal
// single-threaded reference server answer the same exchanges, one new connection per
// request as browsers make them. Prints median and 99th-percentile latency of QURL, GMEM
// and CMEM, QURL throughput with 1 and 8 clients and QURL latency in bursts of 48 clients,
// each as a ratio to the reference.
// Run: build/bin/bench_server_load        (bounded: a few thousand connections per server)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackClient.h"
#include "ReferenceServer.h"
#include "foundation/net/ListenSocket.h"
#include "memo/MemoPackage.h"
#include "memo/StrokeObject.h"
#include "server/ListenerThread.h"
#include "server/ServerCore.h"
#include "share/protocol/Requests.h"

namespace {

using Clock = std::chrono::steady_clock;

// One exchange on a new connection; answers the latency in microseconds, or -1 on failure.
double exchange(int port, const std::string& request) {
    auto start = Clock::now();
    LoopbackClient client(port);
    std::string tag;
    if (!client.exchange(request, tag)) return -1;
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Figures {
    double median = 0, p99 = 0, per_second = 0;
};

Figures figures_of(std::vector<std::vector<double>>& samples, double seconds) {
    std::vector<double> all;
    for (auto& s : samples) all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    Figures f;
    if (all.empty()) return f;
    f.median = all[all.size() / 2];
    f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    f.per_second = static_cast<double>(all.size()) / seconds;
    return f;
}

// `clients` threads, each making `per_client` exchanges one after the other.
Figures run_load(int port, const std::string& request, int clients, int per_client) {
    std::vector<std::vector<double>> samples(static_cast<std::size_t>(clients));
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; i < per_client; ++i) {
                double us = exchange(port, request);
                if (us >= 0) samples[static_cast<std::size_t>(c)].push_back(us);
            }
        });
    for (auto& t : threads) t.join();
    return figures_of(samples, std::chrono::duration<double>(Clock::now() - start).count());
}

// `bursts` times: `clients` threads connect at once, make one exchange each, and all end
// before the next burst, as browsers that open a page with many frames together.
Figures run_bursts(int port, const std::string& request, int clients, int bursts) {
    std::vector<std::vector<double>> samples(static_cast<std::size_t>(clients));
    auto start = Clock::now();
    for (int b = 0; b < bursts; ++b) {
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                double us = exchange(port, request);
                if (us >= 0) samples[static_cast<std::size_t>(c)].push_back(us);
            });
        for (auto& t : threads) t.join();
    }
    return figures_of(samples, std::chrono::duration<double>(Clock::now() - start).count());
}

void report(const char* what, const Figures& ours, const Figures& reference, bool throughput) {
    if (throughput) {
        std::printf("%-22s %10.0f/s %10.0f/s   ratio %.2f (higher is better)\n", what, ours.per_second,
                    reference.per_second, ours.per_second / reference.per_second);
    } else {
        std::printf("%-22s median %7.1f us vs %7.1f us (%.2fx)   p99 %8.1f us vs %8.1f us (%.2fx)\n", what,
                    ours.median, reference.median, ours.median / reference.median, ours.p99, reference.p99,
                    ours.p99 / reference.p99);
    }
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "vantord-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;

    server::ServerCore core(folder);
    std::filesystem::create_directories(core.settings().cache_path);
    tarn::ListenSocket socket;
    if (!socket.listen(0, tarn::ListenSocket::Scope::Loopback, SOMAXCONN)) return 1;
    server::ListenerThread listener(core, socket, server::ConnectionRoster::Limits{});
    listener.start();
    ReferenceServer reference;

    memo::MemoPackage package;
    package.address = "http://bench.test/page";
    for (int i = 0; i < 50; ++i) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        for (int p = 0; p < 20; ++p) stroke->points.push_back({p, i});
        package.add_object(std::move(stroke));
    }
    const std::string commit = tarn::chunk_bytes(share::package_commit_request(package));
    const std::string query = tarn::chunk_bytes(share::address_query_request({package.address, 0, true}));
    const std::string fetch = tarn::chunk_bytes(share::package_fetch_request(package.address));

    // Both servers hold the package before the read exchanges are measured.
    exchange(socket.port(), commit);
    exchange(reference.port(), commit);
    for (int i = 0; i < 200; ++i) {  // warm-up
        exchange(socket.port(), query);
        exchange(reference.port(), query);
    }

    std::printf("Vantord core vs. minimal reference server, loopback, new connection per request\n");
    report("QURL, 1 client", run_load(socket.port(), query, 1, 2000), run_load(reference.port(), query, 1, 2000), false);
    report("GMEM, 1 client", run_load(socket.port(), fetch, 1, 1000), run_load(reference.port(), fetch, 1, 1000), false);
    report("CMEM, 1 client", run_load(socket.port(), commit, 1, 300), run_load(reference.port(), commit, 1, 300), false);
    report("QURL throughput, 1", run_load(socket.port(), query, 1, 2000), run_load(reference.port(), query, 1, 2000), true);
    report("QURL throughput, 8", run_load(socket.port(), query, 8, 500), run_load(reference.port(), query, 8, 500), true);
    // More clients at once than handlers wait in accept: new threads must be started, and
    // that must not show in the tail.
    report("QURL, 48 at once", run_bursts(socket.port(), query, 48, 100), run_bursts(reference.port(), query, 48, 100), false);

    listener.stop_all();
    std::filesystem::remove_all(folder);
    return 0;
}
