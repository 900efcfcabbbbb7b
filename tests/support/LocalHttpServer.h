/*
 * A loopback server for tests: the constructor binds, learns its port and starts one thread that
 * loops in serve, calling answer for each accepted client. Requests are appended under the mutex,
 * so requests() can copy them from the test thread while the server runs. The response table is
 * read without a lock, which is why it must be filled first. When socket setup fails, port_ stays
 * 0, no thread starts and running() answers false.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A tiny HTTP/1.0 server on 127.0.0.1 for tests: it answers GET requests from a table of
// paths (query included) and records each request's path and headers. One connection at a
// time, each closed after its answer. Fill the table before the first request; `stop` (or the
// destructor) closes the socket so the accepting thread ends at once.
class LocalHttpServer {
public:
    struct Response {
        std::string type = "text/html";
        std::string body;
        int status = 200;
        std::string extra_headers;  // complete lines, each ending in "\r\n"
        // Lets a test send a Content-Length that disagrees with the body, e.g. 100 for a 10-byte
        // body.
        long declared_length = -1;  // the Content-Length sent; -1: the body's own

        static Response of(std::string type, std::string body) {
            Response response;
            response.type = std::move(type);
            response.body = std::move(body);
            return response;
        }
    };
    struct Request {
        std::string path;
        std::string headers;
    };

    LocalHttpServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address carries port 0, so bind takes any free port and getsockname reads back the
        // one chosen; on any failure the constructor returns with no thread.
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 16) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void put(const std::string& path, Response response) { table_[path] = std::move(response); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool running() const { return port_ != 0; }

    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    void stop() {
        // The exchange lets stop run once, so the destructor after an explicit stop does nothing.
        // The shutdown wakes the blocked accept4 so serve can return before the join, and the
        // socket is closed only after the join.
        if (stopping_.exchange(true)) return;
        if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (socket_ >= 0) ::close(socket_);
    }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                // A failed accept after stop ends the loop; any other failure just tries again.
                if (stopping_) return;
                continue;
            }
            answer(client);
            ::close(client);
        }
    }

    void answer(int client) {
        std::string head;
        char buffer[4096];
        // Reads only until the blank line after the headers, or about 64 KiB; a request body is
        // never read. A closed or failing connection returns with nothing recorded.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        // The path is the text between the first two spaces, e.g. "GET /a?b=1 HTTP/1.0" gives
        // "/a?b=1"; without two spaces the request is neither recorded nor answered.
        const std::size_t first_space = head.find(' ');
        const std::size_t second_space = head.find(' ', first_space + 1);
        if (first_space == std::string::npos || second_space == std::string::npos) return;
        const std::string path = head.substr(first_space + 1, second_space - first_space - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back({path, head});
        }
        auto it = table_.find(path);
        // A path not in the table gets 404 with a text/plain "not here".
        Response missing = Response::of("text/plain", "not here");
        missing.status = 404;
        const Response& response = it == table_.end() ? missing : it->second;
        // The reason phrase is always "X"; extra_headers lands just before the closing Connection
        // header.
        const std::string reply =
            "HTTP/1.0 " + std::to_string(response.status) + " X\r\nContent-Type: " + response.type +
            "\r\nContent-Length: " +
            std::to_string(response.declared_length >= 0 ? static_cast<std::size_t>(response.declared_length)
                                                         : response.body.size()) +
            "\r\n" + response.extra_headers + "Connection: close\r\n\r\n" + response.body;
        std::size_t sent = 0;
        // send may write only part, so the loop resends the rest; MSG_NOSIGNAL keeps a client that
        // already hung up from raising SIGPIPE.
        while (sent < reply.size()) {
            const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::map<std::string, Response> table_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace testing_support
