// One protocol exchange over loopback (request chunk through SocketStream, reply wait and
// read, reply parsed) against a raw send/recv echo of the very same bytes, in one run.
// Both keep one connection open, so the ratio shows what the stream layer and the reply
// wait add; the per-exchange connect is measured the same way in both *Connect variants.
// Run: build/bin/bench_net --benchmark_report_aggregates_only=true
// Measured (2 shared cores, loopback): exchange 31.5 us vs raw echo 30.6 us on an open
// connection; with a connection per exchange 79 us (ShareClient query 78 us) vs 76 us.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <string>
#include <thread>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/SocketStream.h"
#include "foundation/stream/IOException.h"
#include "share/client/ShareClient.h"
#include "share/protocol/Exchange.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"

namespace {

const share::AddressQuery kQuery{"http://example.test/some/page.html", 1700000000, true};

bool send_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool recv_all(int fd, char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::recv(fd, buffer + done, count - done, 0);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A server on 127.0.0.1 answering every request with `reply`, one connection after the
// other, until it is shut down. `raw` serves with plain recv/send instead of the streams.
class EchoServer {
public:
    EchoServer(std::string reply, bool raw) : reply_(std::move(reply)), raw_(raw) {
        listener_.listen(0, tarn::ListenSocket::Scope::Loopback);
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoServer() {
        listener_.shutdown();
        thread_.join();
    }
    int port() const { return listener_.port(); }

private:
    void serve() {
        for (;;) {
            tarn::SocketHandle socket;
            sockaddr_in peer{};
            if (!listener_.accept(socket, peer)) return;
            if (raw_) {
                serve_raw(socket.get());
            } else {
                tarn::SocketStream stream(true);
                stream.attach(std::move(socket), peer);
                serve_stream(stream);
            }
        }
    }
    void serve_raw(int fd) {
        char header[8];
        std::string payload;
        while (recv_all(fd, header, 8)) {
            std::uint32_t length = static_cast<unsigned char>(header[4]) |
                                   static_cast<unsigned char>(header[5]) << 8 |
                                   static_cast<unsigned char>(header[6]) << 16 |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(header[7])) << 24;
            payload.resize(length);
            if (!recv_all(fd, payload.data(), length) || !send_all(fd, reply_)) return;
        }
    }
    void serve_stream(tarn::SocketStream& stream) {
        try {
            tarn::Chunk request;
            while (tarn::read_chunk(stream, request)) {
                stream.write(reply_.data(), reply_.size());
                stream.flush();
            }
        } catch (const tarn::IOException&) {
        }
    }

    std::string reply_;
    bool raw_;
    tarn::ListenSocket listener_;
    std::thread thread_;
};

void BM_RawEcho(benchmark::State& state) {
    std::string request = tarn::chunk_bytes(share::address_query_request(kQuery));
    std::string reply = tarn::chunk_bytes(share::query_reply(true));
    EchoServer server(reply, true);
    tarn::SocketStream client;  // only for its connected socket
    client.bind_any();
    client.connect_timed("127.0.0.1", server.port(), 1.0);
    std::string got(reply.size(), '\0');
    for (auto _ : state) {
        if (!send_all(client.native_handle(), request) ||
            !recv_all(client.native_handle(), got.data(), got.size()))
            state.SkipWithError("raw echo failed");
        benchmark::DoNotOptimize(got.data());
    }
}

void BM_ProtocolExchange(benchmark::State& state) {
    EchoServer server(tarn::chunk_bytes(share::query_reply(true)), false);
    tarn::SocketStream client;
    client.bind_any();
    client.connect_timed("127.0.0.1", server.port(), 1.0);
    for (auto _ : state) {
        share::send_request(client, share::address_query_request(kQuery));
        tarn::Chunk reply;
        if (!share::receive_reply(client, share::kShortReplyWait, reply) || !share::read_query_reply(reply))
            state.SkipWithError("exchange failed");
    }
}

void BM_RawEchoConnect(benchmark::State& state) {
    std::string request = tarn::chunk_bytes(share::address_query_request(kQuery));
    std::string reply = tarn::chunk_bytes(share::query_reply(true));
    EchoServer server(reply, true);
    std::string got(reply.size(), '\0');
    for (auto _ : state) {
        tarn::SocketStream client;
        client.bind_any();
        if (!client.connect_timed("127.0.0.1", server.port(), 1.0) ||
            !send_all(client.native_handle(), request) ||
            !recv_all(client.native_handle(), got.data(), got.size()))
            state.SkipWithError("raw echo failed");
    }
}

void BM_ProtocolExchangeConnect(benchmark::State& state) {
    EchoServer server(tarn::chunk_bytes(share::query_reply(true)), false);
    for (auto _ : state) {
        tarn::SocketStream client;
        client.bind_any();
        if (!client.connect_timed("127.0.0.1", server.port(), 1.0)) state.SkipWithError("connect failed");
        share::send_request(client, share::address_query_request(kQuery));
        tarn::Chunk reply;
        if (!share::receive_reply(client, share::kShortReplyWait, reply) || !share::read_query_reply(reply))
            state.SkipWithError("exchange failed");
    }
}

// The whole client path of an address query: bind, connect, request, reply, close.
void BM_ShareClientQuery(benchmark::State& state) {
    EchoServer server(tarn::chunk_bytes(share::query_reply(true)), false);
    share::ShareClient client("127.0.0.1", server.port());
    for (auto _ : state) {
        if (!client.query(kQuery).found) state.SkipWithError("query failed");
    }
}

}  // namespace

BENCHMARK(BM_RawEcho)->UseRealTime();
BENCHMARK(BM_ProtocolExchange)->UseRealTime();
// Every connection leaves a port in TIME_WAIT for a minute; a fixed, small count keeps the
// machine's ephemeral ports (shared with tests running beside us) far from exhaustion.
BENCHMARK(BM_RawEchoConnect)->UseRealTime()->Iterations(1000)->Repetitions(3);
BENCHMARK(BM_ProtocolExchangeConnect)->UseRealTime()->Iterations(1000)->Repetitions(3);
BENCHMARK(BM_ShareClientQuery)->UseRealTime()->Iterations(1000)->Repetitions(3);
BENCHMARK_MAIN();
