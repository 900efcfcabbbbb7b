// Commits per second and their 99th-percentile latency through the file store and through
// PostgreSQL with one and with two servers on the same database, 8 and 48 clients, all in
// one run. Each commit is what a browser sends on one connection: GMEM of its page, then
// CMEM of the merged package (a few KB: 50 strokes of 20 points). Every client commits its
// own page; with two servers the clients alternate between them, as a TCP load balancer
// would spread them. Both stores make every commit durable before ACKM (the file store
// syncs its file; the database runs with fsync on, so its commit is on disk). Each server
// on the database listens for the notices of commits, as vantord does.
//
// The database is a private throwaway cluster from pg_virtualenv (as in the tests), or the
// one named: build/bin/bench_store_commits [postgresql://…]  (the URI's database is used
// as it is: give it an empty one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackClient.h"
#include "foundation/net/ListenSocket.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/MemoPackage.h"
#include "memo/StrokeObject.h"
#include "server/ListenerThread.h"
#include "server/NotifierThread.h"
#include "server/ServerCore.h"
#include "server/pg/PgAccountStore.h"
#include "server/pg/PgChangeFeed.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgDatabase.h"
#include "server/pg/PgMessageCenter.h"
#include "server/pg/PgPackageStore.h"
#include "server/pg/PgPool.h"
#include "share/protocol/Requests.h"
#include "support/PostgresCluster.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// One server: a core, its stores and a listener on a loopback port.
struct Instance {
    explicit Instance(const std::string& store_uri) : core(folder.path()) {
        std::filesystem::create_directories(core.settings().cache_path);
        if (!store_uri.empty()) {
            std::string error;
            auto uri = server::StoreUri::parse(store_uri, error);
            auto pool = server::open_database(*uri, server::ServerSettings::kDefaultStorePool, error);
            if (!pool) {
                std::fprintf(stderr, "bench: %s\n", error.c_str());
                std::exit(1);
            }
            core.use_stores(std::make_unique<server::PgPackageStore>(pool),
                            std::make_unique<server::PgMessageCenter>(pool),
                            std::make_unique<server::PgAccountStore>(pool), *uri);
            // As vantord runs: every server hears every commit's notice from the database.
            notifier.open();
            notifier.start();
            feed = std::make_unique<server::PgChangeFeed>(pool->params(), notifier);
            feed->open();
            feed->start();
        }
        socket.listen(0, tarn::ListenSocket::Scope::Loopback, SOMAXCONN);
        listener = std::make_unique<server::ListenerThread>(core, socket, server::ConnectionRoster::Limits{});
        listener->start();
    }
    ~Instance() {
        listener->stop_all();
        if (feed) feed->stop(-1);
        notifier.stop_all();
    }

    testing_support::TempDir folder;
    server::ServerCore core;
    server::NotifierThread notifier{server::NotifierThread::Limits{}};
    std::unique_ptr<server::PgChangeFeed> feed;
    tarn::ListenSocket socket;
    std::unique_ptr<server::ListenerThread> listener;
};

// A browser's commit on a new connection: fetch, then commit. Milliseconds, or -1 when it
// was not acknowledged.
double commit_once(int port, const std::string& fetch, const std::string& commit) {
    const auto start = Clock::now();
    LoopbackClient client(port);
    std::string tag;
    if (!client.exchange(fetch, tag) || !client.exchange(commit, tag) || tag != "ACKM") return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double per_second = 0, median = 0, p99 = 0;
    std::size_t failed = 0;
};

Figures run(const std::vector<int>& ports, int clients, int commits_each, const std::string& label) {
    std::vector<std::vector<double>> samples(static_cast<std::size_t>(clients));
    std::vector<std::size_t> failures(static_cast<std::size_t>(clients));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            memo::MemoPackage package;
            package.address = "http://bench.test/" + label + "/" + std::to_string(c);
            for (int i = 0; i < 50; ++i) {
                auto stroke = std::make_unique<memo::StrokeObject>();
                for (int p = 0; p < 20; ++p) stroke->points.push_back({p, i});
                package.add_object(std::move(stroke));
            }
            const std::string fetch = tarn::chunk_bytes(share::package_fetch_request(package.address));
            const std::string commit = tarn::chunk_bytes(share::package_commit_request(package));
            const int port = ports[static_cast<std::size_t>(c) % ports.size()];
            for (int i = 0; i < commits_each; ++i) {
                double ms = commit_once(port, fetch, commit);
                if (ms < 0)
                    ++failures[static_cast<std::size_t>(c)];
                else
                    samples[static_cast<std::size_t>(c)].push_back(ms);
            }
        });
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    Figures figures;
    for (std::size_t c = 0; c < samples.size(); ++c) {
        all.insert(all.end(), samples[c].begin(), samples[c].end());
        figures.failed += failures[c];
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) return figures;
    figures.per_second = static_cast<double>(all.size()) / seconds;
    figures.median = all[all.size() / 2];
    figures.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return figures;
}

void print(const char* store, int clients, const Figures& figures, const Figures& files) {
    std::printf("%-24s %7d %11.0f %10.2f %9.2f %8zu   %5.2fx %6.2fx\n", store, clients, figures.per_second,
                figures.median, figures.p99, figures.failed, figures.per_second / files.per_second,
                figures.p99 / files.p99);
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<testing_support::PostgresCluster> cluster;
    std::string uri = argc > 1 ? argv[1] : "";
    if (uri.empty()) {
        if (auto missing = testing_support::PostgresCluster::missing()) {
            std::fprintf(stderr, "bench: %s; give a postgresql:// URI instead\n", missing->c_str());
            return 1;
        }
        cluster = std::make_unique<testing_support::PostgresCluster>();
        if (!cluster->ok()) {
            std::fprintf(stderr, "bench: %s\n", cluster->error().c_str());
            return 1;
        }
        // pg_virtualenv turns fsync off for tests; a fair race needs commits on the disk.
        auto admin = cluster->connect("postgres");
        admin->exec("ALTER SYSTEM SET fsync = on");
        admin->exec("SELECT pg_reload_conf()");
        uri = cluster->create_database();
    }

    Instance files("");
    Instance first(uri), second(uri);
    std::printf("Commits (GMEM + CMEM on a new connection, each durable before ACKM), loopback, %u cores\n",
                std::thread::hardware_concurrency());
    std::printf("%-24s %7s %11s %10s %9s %8s   %6s %7s\n", "store", "clients", "commits/s", "median ms",
                "p99 ms", "failed", "rate", "p99");
    for (int clients : {8, 48}) {
        const int each = clients == 8 ? 150 : 30;
        run({files.socket.port()}, clients, 5, "warm");
        run({first.socket.port(), second.socket.port()}, clients, 5, "warm");
        Figures file_figures = run({files.socket.port()}, clients, each, "files");
        Figures one = run({first.socket.port()}, clients, each, "one");
        Figures two = run({first.socket.port(), second.socket.port()}, clients, each, "two");
        print("files, 1 server", clients, file_figures, file_figures);
        print("PostgreSQL, 1 server", clients, one, file_figures);
        print("PostgreSQL, 2 servers", clients, two, file_figures);
    }
    return 0;
}
