#include "LoopbackPageServer.h"

namespace gui_testing {

namespace {

constexpr std::size_t kHeadLimit = 64 * 1024;

// Reads until the blank line that ends the request's head; false when the peer closed or was
// silent too long first.
bool read_head(const Glib::RefPtr<Gio::InputStream>& input) {
    std::string head;
    char buffer[4096];
    // The loop also stops once 64 KiB have arrived without a blank line, and then still returns
    // true, so an overlong head is answered like a complete one.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kHeadLimit) {
        const gssize got = input->read(buffer, sizeof buffer);
        if (got <= 0) return false;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

LoopbackPageServer::LoopbackPageServer(std::string page) : shared_(std::make_shared<Shared>()) {
    Gio::init();
    shared_->response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
    service_ = Gio::ThreadedSocketService::create(4);
    auto loopback = Gio::InetSocketAddress::create(Gio::InetAddress::create_loopback(Gio::SOCKET_FAMILY_IPV4), 0);
    Glib::RefPtr<Gio::SocketAddress> bound;
    service_->add_address(loopback, Gio::SOCKET_TYPE_STREAM, Gio::SOCKET_PROTOCOL_TCP, bound);
    // Port 0 lets the system choose; the address actually bound comes back through `bound`, the
    // only place the chosen port can be read.
    port_ = Glib::RefPtr<Gio::InetSocketAddress>::cast_dynamic(bound)->get_port();
    std::shared_ptr<Shared> shared = shared_;
    service_->signal_run().connect(
        [shared](const Glib::RefPtr<Gio::SocketConnection>& connection, const Glib::RefPtr<Glib::Object>&) {
            try {
                // Five seconds of silence makes a read throw Glib::Error, which ends that
                // connection through the catch below.
                connection->get_socket()->set_timeout(5);
                if (!read_head(connection->get_input_stream())) return true;
                ++shared->requests;
                gsize written = 0;
                connection->get_output_stream()->write_all(shared->response, written);
                connection->close();
            } catch (const Glib::Error&) {
                // A peer that went away early: nothing to answer.
            }
            return true;
        });
    service_->start();
}

LoopbackPageServer::~LoopbackPageServer() {
    service_->stop();
    service_->close();
}

std::string LoopbackPageServer::address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace gui_testing
