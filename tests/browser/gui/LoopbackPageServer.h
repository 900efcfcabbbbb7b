#pragma once

#include <giomm.h>

#include <atomic>
#include <memory>
#include <string>

namespace gui_testing {

// A web server on 127.0.0.1 (a port the system picks) that answers every request with the
// same HTML page, and counts the requests it received. Requests are answered on threads of
// the socket service, so the test's main loop need not run for them; a connection that
// sends nothing is dropped after a few seconds. Create and destroy on one thread.
class LoopbackPageServer {
public:
    explicit LoopbackPageServer(std::string page);
    ~LoopbackPageServer();
    LoopbackPageServer(const LoopbackPageServer&) = delete;
    LoopbackPageServer& operator=(const LoopbackPageServer&) = delete;

    // "http://127.0.0.1:<port>" + path.
    std::string address(const std::string& path) const;
    int requests() const { return shared_->requests.load(); }

private:
    // What the service's threads use: it lives as long as the last of them.
    struct Shared {
        std::string response;
        std::atomic<int> requests{0};
    };

    std::shared_ptr<Shared> shared_;
    Glib::RefPtr<Gio::ThreadedSocketService> service_;
    guint16 port_ = 0;
};

}  // namespace gui_testing
