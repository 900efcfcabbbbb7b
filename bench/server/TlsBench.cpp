// TLS against plain text in the same run: the real server core (in process, on loopback,
// serving both on one port with a self-signed certificate) answers QURL on one connection
// kept open, as browsers keep one to a TLS server, encrypted and in the clear; and the cost
// of opening a connection, with and without the handshake. Prints medians and 99th
// percentiles, and the ratios (the goal for QURL on a kept connection: TLS at most 1.2
// times plain).
// Run: build/bin/bench_server_tls        (bounded: a few thousand exchanges)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Percentiles.h"
#include "foundation/net/ListenSocket.h"
#include "foundation/net/SocketStream.h"
#include "foundation/tls/CertificateFile.h"
#include "foundation/tls/TlsChannel.h"
#include "foundation/tls/TlsContext.h"
#include "memo/MemoPackage.h"
#include "memo/StrokeObject.h"
#include "server/ListenerThread.h"
#include "server/ServerCore.h"
#include "share/protocol/Exchange.h"
#include "share/protocol/Requests.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExchanges = 3000;
constexpr int kConnections = 300;

double micros_since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A connection to the server, encrypted when `tls` is given; null when it fails.
std::unique_ptr<tarn::SocketStream> open(int port, const tarn::TlsContext* tls) {
    auto stream = std::make_unique<tarn::SocketStream>(true);
    if (!stream->bind_any() || !stream->connect_timed("127.0.0.1", port, 2)) return nullptr;
    stream->set_receive_timeout(5);
    if (tls != nullptr) {
        std::string error;
        auto channel = tarn::TlsChannel::connect(*tls, stream->native_handle(), "127.0.0.1", error);
        if (!channel) {
            std::fprintf(stderr, "bench: handshake failed: %s\n", error.c_str());
            return nullptr;
        }
        stream->secure(std::move(channel));
    }
    return stream;
}

// QURL after QURL on one kept connection.
Percentiles kept_queries(int port, const tarn::TlsContext* tls, const tarn::Chunk& query) {
    std::unique_ptr<tarn::SocketStream> stream = open(port, tls);
    std::vector<double> samples;
    if (!stream) return {};
    tarn::Chunk reply;
    for (int i = 0; i < kExchanges; ++i) {
        auto start = Clock::now();
        share::send_request(*stream, query);
        if (!share::receive_reply(*stream, 5, reply)) break;
        samples.push_back(micros_since(start));
    }
    return percentiles_of(samples);
}

// A new connection each time: TCP alone, or TCP and the TLS handshake, then one QURL.
Percentiles new_connections(int port, const tarn::TlsContext* tls, const tarn::Chunk& query) {
    std::vector<double> samples;
    tarn::Chunk reply;
    for (int i = 0; i < kConnections; ++i) {
        auto start = Clock::now();
        std::unique_ptr<tarn::SocketStream> stream = open(port, tls);
        if (!stream) break;
        share::send_request(*stream, query);
        if (!share::receive_reply(*stream, 5, reply)) break;
        samples.push_back(micros_since(start));
    }
    return percentiles_of(samples);
}

void print(const char* what, const Percentiles& plain, const Percentiles& tls) {
    std::printf("%-38s plain %8.1f us (p99 %8.1f)   TLS %8.1f us (p99 %8.1f)   ratio %.2f\n", what,
                plain.median, plain.p99, tls.median, tls.p99,
                plain.median > 0 ? tls.median / plain.median : 0.0);
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "vantord-tls-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;
    std::string error;
    if (!tarn::CertificateFile::make_self_signed(folder + "/cert.pem", folder + "/key.pem", "localhost",
                                                 error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    auto server_tls = tarn::TlsContext::server(folder + "/cert.pem", folder + "/key.pem", error);
    auto client_tls = tarn::TlsContext::client(error);
    if (!server_tls || !client_tls) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    {
        server::ServerCore core(folder);
        std::filesystem::create_directories(core.settings().cache_path);
        core.use_tls(std::move(server_tls), true);
        memo::MemoPackage page;
        page.address = "http://bench.test/page";
        page.add_object(std::make_unique<memo::StrokeObject>());
        core.packages().commit(page, std::nullopt, std::nullopt);

        tarn::ListenSocket socket;
        if (!socket.listen(0, tarn::ListenSocket::Scope::Loopback, SOMAXCONN)) return 1;
        server::ListenerThread listener(core, socket, server::ConnectionRoster::Limits{});
        listener.start();
        const tarn::Chunk query = share::address_query_request({page.address, 0, false});

        // Alternating rounds, so that a busy moment of the machine hits both alike.
        std::printf("QURL on one kept connection, %d exchanges; a new connection and one QURL, %d times\n",
                    kExchanges, kConnections);
        for (int round = 0; round < 2; ++round) {
            Percentiles plain = kept_queries(socket.port(), nullptr, query);
            Percentiles tls = kept_queries(socket.port(), client_tls.get(), query);
            print("QURL, kept connection", plain, tls);
            plain = new_connections(socket.port(), nullptr, query);
            tls = new_connections(socket.port(), client_tls.get(), query);
            print("connect (+ handshake) and one QURL", plain, tls);
        }
        listener.stop_all();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
