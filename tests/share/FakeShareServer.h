#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/SocketStream.h"
#include "foundation/net/WorkerThread.h"
#include "foundation/stream/Chunk.h"

namespace testing_support {

// A scripted share server on 127.0.0.1 for client tests. It serves one connection at a
// time, reads each request chunk, records it and sends back whatever bytes the handler
// answers (nothing, a reply chunk, or broken bytes), optionally closing the connection.
class FakeShareServer : public tarn::WorkerThread {
public:
    struct Answer {
        std::string bytes;   // sent as they are; empty: no reply
        bool close = false;  // close the connection after sending
    };
    using Handler = std::function<Answer(tarn::Chunk& request)>;

    struct Received {
        int connection;  // 1 for the first connection accepted, 2 for the next, ...
        std::uint32_t tag;
        std::string bytes;  // the whole request chunk as it arrived
    };

    explicit FakeShareServer(Handler handler);
    ~FakeShareServer() override;

    int port() const { return listener_.port(); }
    std::vector<Received> requests();
    int connections();

protected:
    int run() override;
    void wake() override;

private:
    void serve(tarn::SocketStream& connection, int number);

    tarn::ListenSocket listener_;
    Handler handler_;
    std::mutex mutex_;
    tarn::SocketStream* current_ = nullptr;
    std::vector<Received> requests_;
    int connections_ = 0;
};

}  // namespace testing_support
