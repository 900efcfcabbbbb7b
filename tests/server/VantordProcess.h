#pragma once

// Runs the real vantord binary for a test: on a free loopback port, with a data folder the
// test owns; ended with SIGTERM (the orderly shut-down) when the object goes away.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// How to start vantord beyond the usual headless run.
struct VantordLaunch {
    bool tray = false;                    // leave out --no-tray
    std::string stderr_path;              // standard error into this file
    std::vector<std::string> unset_env;   // variables the process does not get
    std::vector<std::pair<std::string, std::string>> set_env;  // and ones it gets
    bool any_address = false;  // leave out --loopback: listen on every address
};

class VantordProcess {
public:

    // `binary` is the path of vantord (tests get it as VANTORD_BINARY).
    VantordProcess(const std::string& binary, const std::string& data_dir, std::vector<std::string> extra = {},
                   const VantordLaunch& launch = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {binary, "--port", "0", "--data-dir", data_dir};
        if (!launch.any_address) args.insert(args.begin() + 1, "--loopback");
        if (!launch.tray) args.insert(args.begin() + 1, "--no-tray");
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            for (const auto& name : launch.unset_env) unsetenv(name.c_str());
            for (const auto& [name, value] : launch.set_env) setenv(name.c_str(), value.c_str(), 1);
            if (!launch.stderr_path.empty()) {
                int err = open(launch.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (err >= 0) dup2(err, STDERR_FILENO);
            }
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        // The first line names the port: "Vantord serving on 127.0.0.1:PORT, data in ..."
        // (or "*:PORT" on every address).
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const std::string serving = "serving on ";
        auto at = line.find(serving);
        auto colon = at == std::string::npos ? at : line.find(':', at);
        if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
        first_line_ = line;
    }

    // A server that does not end in orderly fashion is killed: a hung one must fail its
    // test, not hang it.
    ~VantordProcess() { terminate_within(10.0); }
    VantordProcess(const VantordProcess&) = delete;
    VantordProcess& operator=(const VantordProcess&) = delete;

    // Sends SIGTERM (or `signal`) and waits; answers the exit status (-1 when it did not
    // exit normally).
    int stop(int signal = SIGTERM) {
        if (pid_ <= 0) return exit_status_;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exit_status_;
    }

    // Waits up to `seconds` for the process to end by itself; its exit status, or nullopt
    // while it still runs.
    std::optional<int> wait_exit(double seconds) {
        if (pid_ <= 0) return exit_status_;
        // A process descriptor becomes readable when the process ends: an exact wait.
        int process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        if (process >= 0) {
            pollfd entry{process, POLLIN, 0};
            poll(&entry, 1, static_cast<int>(seconds * 1000));
            close(process);
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exit_status_;
    }

    // Sends SIGTERM and waits up to `seconds` for the orderly end; its exit status, or
    // nullopt when the process hung (it is then killed, so that no test waits forever).
    std::optional<int> terminate_within(double seconds) {
        if (pid_ <= 0) return exit_status_;
        kill(pid_, SIGTERM);
        if (auto status = wait_exit(seconds)) return status;
        stop(SIGKILL);
        return std::nullopt;
    }

    int port() const { return port_; }
    int pid() const { return pid_; }
    bool running() const { return pid_ > 0 && port_ > 0; }
    const std::string& first_line() const { return first_line_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int exit_status_ = -1;
    std::string first_line_;
};

}  // namespace testing_support
