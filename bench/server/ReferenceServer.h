#pragma once

// The baseline for the server load benchmark: the least a server can do for the same
// exchanges. One thread, poll(), replies from memory, no package parsing, no files.
#include <atomic>
#include <map>
#include <string>
#include <thread>

class ReferenceServer {
public:
    ReferenceServer();
    ~ReferenceServer();
    int port() const { return port_; }

private:
    void run();

    int listen_fd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::map<std::string, std::string> packages_;  // address -> PACK chunk bytes
    std::thread thread_;
};
