// Notice latency and the memory of idle subscribers, against the real vantord on loopback.
//
// Latency: a committer sends CMEM for a page and reads ACKM; a subscriber of that page then
// reads its PCHG. Figures are from the ACKM read to the PCHG read, with 1, 100 and 10,000
// notice connections held (the others idle, each watching a page of its own), and with
// 10,000 watching the same page (every commit fans out to all of them). Baselines in the
// same run: the commit's own round trip (CMEM sent to ACKM read) and a ping-pong of one
// 8-byte chunk between two sockets of this process, the least a notice over loopback costs.
//
// Memory: the server's resident set with 10,000 idle subscribers, beyond the same server idle.
//
// Goals: p99 <= 20 ms with 10,000 subscribers; <= 64 MiB for 10,000 idle subscribers.
// Run: build/bin/bench_server_notices     (about a minute; opens 20,000 loopback sockets)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Percentiles.h"
#include "memo/MemoPackage.h"
#include "memo/StrokeObject.h"
#include "server/VantordProcess.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

#include "LoopbackClient.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSamples = 300;
constexpr int kManySubscribers = 10000;

// Reads one chunk; its tag, 0 on failure. Heartbeats are skipped when `skip_beats`.
std::uint32_t read_chunk_tag(int fd, bool skip_beats = true) {
    for (;;) {
        char header[8];
        if (!receive(fd, header, 8)) return 0;
        std::uint32_t tag = 0, length = 0;
        for (int i = 0; i < 4; ++i) {
            tag |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])) << (8 * i);
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[4 + i])) << (8 * i);
        }
        std::string payload(length, '\0');
        if (!receive(fd, payload.data(), length)) return 0;
        if (!(skip_beats && tag == share::tag::BEAT)) return tag;
    }
}

// A notice connection watching `addresses`; -1 when the subscription failed.
int subscribe(int port, const std::vector<std::string>& addresses) {
    int fd = connect_loopback(port);
    if (fd < 0) return -1;
    if (!send_all(fd, tarn::chunk_bytes(share::subscription_request({1, "", addresses}))) ||
        read_chunk_tag(fd) != share::tag::SUBA) {
        close(fd);
        return -1;
    }
    return fd;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `kSamples` commits of `commit` on one connection; each ACKM, then the watcher's PCHG.
void measure(const char* what, int port, int watcher, const std::string& commit) {
    int committer = connect_loopback(port);
    std::vector<double> notice, round_trip;
    for (int i = 0; i < kSamples; ++i) {
        auto sent = Clock::now();
        if (!send_all(committer, commit) || read_chunk_tag(committer) != share::tag::ACKM) break;
        auto acknowledged = Clock::now();
        round_trip.push_back(ms_since(sent));
        if (read_chunk_tag(watcher) != share::tag::PCHG) break;
        notice.push_back(ms_since(acknowledged));
    }
    close(committer);
    Percentiles n = percentiles_of(notice), r = percentiles_of(round_trip);
    std::printf(
        "%-34s notice median %6.3f ms  p99 %6.3f ms   | CMEM round trip median %6.3f ms  p99 %6.3f ms  "
        "(%zu)\n",
        what, n.median, n.p99, r.median, r.p99, notice.size());
}

// The transport alone: one 8-byte chunk there and back between two sockets.
void ping_pong_baseline() {
    // TCP on loopback, as the notices travel: a listening socket of this process.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    int a = connect_loopback(ntohs(address.sin_port));
    int b = accept(listener, nullptr, nullptr);
    std::thread echo([b] {
        char chunk[8];
        while (receive(b, chunk, 8) && send(b, chunk, 8, MSG_NOSIGNAL) == 8) {
        }
    });
    std::vector<double> samples;
    const std::string beat = tarn::chunk_bytes(share::heartbeat_notice());
    for (int i = 0; i < kSamples * 10; ++i) {
        auto start = Clock::now();
        char back[8];
        if (!send_all(a, beat) || !receive(a, back, 8)) break;
        samples.push_back(ms_since(start) / 2);
    }
    shutdown(a, SHUT_RDWR);
    echo.join();
    close(a);
    close(b);
    close(listener);
    Percentiles f = percentiles_of(samples);
    std::printf("%-34s one way median %6.3f ms  p99 %6.3f ms\n", "baseline: loopback ping-pong", f.median,
                f.p99);
}

long resident_kib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Adds idle subscribers, each watching a page of its own (or `shared` when given), until
// `count` are held.
bool add_subscribers(int port, std::vector<int>& held, std::size_t count, const std::string& shared = "") {
    while (held.size() < count) {
        std::string page = shared.empty() ? "http://idle.test/" + std::to_string(held.size()) : shared;
        int fd = subscribe(port, {page});
        if (fd < 0) return false;
        held.push_back(fd);
    }
    return true;
}

void close_all(std::vector<int>& fds) {
    for (int fd : fds) close(fd);
    fds.clear();
}

}  // namespace

int main() {
    // The client end of 10,000 notice connections (the server is another process).
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < kManySubscribers + 100) {
        std::fprintf(stderr, "the limit of open files (%llu) is too low for %d subscribers\n",
                     static_cast<unsigned long long>(files.rlim_cur), kManySubscribers);
        return 1;
    }

    testing_support::TempDir dir;
    testing_support::write_file_bytes(dir.file("vantord.xml"),
                                      "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<vantord>\r\n"
                                      "\t<max_subscribers value=\"" +
                                          std::to_string(kManySubscribers + 10) + "\"/>\r\n</vantord>\r\n");
    testing_support::VantordProcess server(VANTORD_BINARY, dir.path());
    if (!server.running()) {
        std::fprintf(stderr, "vantord did not start: %s\n", server.first_line().c_str());
        return 1;
    }
    const int port = server.port();

    memo::MemoPackage package;
    package.address = "http://bench.test/page";
    for (int i = 0; i < 10; ++i) {
        auto stroke = std::make_unique<memo::StrokeObject>();
        for (int p = 0; p < 20; ++p) stroke->points.push_back({p, i});
        package.add_object(std::move(stroke));
    }
    const std::string commit = tarn::chunk_bytes(share::package_commit_request(package));

    std::printf(
        "Notice latency: CMEM acknowledged -> PCHG read by a subscriber of the page (%d commits each)\n",
        kSamples);
    ping_pong_baseline();
    int watcher = subscribe(port, {package.address});
    if (watcher < 0) {
        std::fprintf(stderr, "the server does not take subscriptions\n");
        return 1;
    }
    measure("warm-up", port, watcher, commit);
    long idle_kib = resident_kib(server.pid());

    std::vector<int> idle;
    for (int total : {1, 100, kManySubscribers}) {
        if (!add_subscribers(port, idle, static_cast<std::size_t>(total - 1))) {
            std::fprintf(stderr, "could only hold %zu subscribers\n", idle.size() + 1);
            return 1;
        }
        if (total == kManySubscribers) {
            // Give the server a moment to settle its books before its memory is read.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            long held_kib = resident_kib(server.pid());
            std::printf(
                "%-34s %ld KiB resident idle, %ld KiB with %d idle subscribers: %.1f MiB more "
                "(%.0f bytes each; goal <= 64 MiB)\n",
                "memory", idle_kib, held_kib, kManySubscribers, (held_kib - idle_kib) / 1024.0,
                (held_kib - idle_kib) * 1024.0 / kManySubscribers);
        }
        char what[64];
        std::snprintf(what, sizeof what, "%d subscriber%s", total, total == 1 ? "" : "s");
        measure(what, port, watcher, commit);
    }
    close_all(idle);

    // Every subscriber on the same page: each commit writes 10,000 notices.
    if (add_subscribers(port, idle, kManySubscribers - 1, package.address)) {
        measure("10000 subscribers of the one page", port, watcher, commit);
        // Their notices are read by nobody; closing them ends the server's part.
    }
    close_all(idle);
    close(watcher);
    return 0;
}
