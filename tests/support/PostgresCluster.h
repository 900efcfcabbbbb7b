#pragma once

// A private, throwaway PostgreSQL cluster for one test program, made by pg_virtualenv
// (postgresql-common): a fresh data folder, a free port, a random password. It lives as
// long as this object: pg_virtualenv runs a command that waits for our end of a pipe, and
// drops the cluster when that command ends, also when the test program dies. Works as
// root (the cluster runs as "postgres") and as any other user.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "server/StoreUri.h"
#include "server/pg/PgConnectParams.h"
#include "server/pg/PgConnection.h"
#include "support/TempDir.h"

namespace testing_support {

class PostgresCluster {
public:
    // Why no cluster can be made here (nothing is installed); nullopt when one can.
    static std::optional<std::string> missing() {
        if (!on_path("pg_virtualenv")) return "pg_virtualenv is not installed (Debian package postgresql-common)";
        if (DIR* versions = opendir("/usr/lib/postgresql")) {
            bool server = false;
            while (dirent* entry = readdir(versions))
                server =
                    server ||
                    access(("/usr/lib/postgresql/" + std::string(entry->d_name) + "/bin/postgres").c_str(),
                           X_OK) == 0;
            closedir(versions);
            if (server) return std::nullopt;
        }
        return "no PostgreSQL server is installed (Debian package postgresql-15)";
    }

    // Makes and starts the cluster; `error()` says why when it did not (then `ok()` is false).
    PostgresCluster() {
        int input[2], marker[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(marker, O_CLOEXEC) != 0) {
            error_ = "no pipe";
            return;
        }
        const std::string port = std::to_string(free_port());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(marker[1], 3);
            int log = open(log_path().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            setenv("PGPORT", port.c_str(), 1);
            // The cluster tells its whereabouts on descriptor 3, then waits for the end of
            // its input: our side of the pipe closing (or this program ending).
            execlp(
                "pg_virtualenv", "pg_virtualenv", "-t", "sh", "-c",
                "printf 'cluster %s %s %s %s %s %s\\n' \"$PGHOST\" \"$PGPORT\" \"$PGUSER\" \"$PGPASSWORD\" "
                "\"$PGVERSION\" \"$PG_CLUSTER_CONF_ROOT\" >&3; exec 3>&-; exec cat >/dev/null",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(marker[1]);
        input_ = input[1];
        std::string line = read_line(marker[0], 180);
        close(marker[0]);
        std::istringstream fields(line);
        std::string word;
        fields >> word >> host_ >> port_ >> user_ >> password_ >> version_ >> conf_root_;
        if (word != "cluster" || conf_root_.empty())
            error_ = "pg_virtualenv did not start a cluster: " + read_file_bytes(log_path());
    }

    ~PostgresCluster() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& port() const { return port_; }
    const std::string& password() const { return password_; }
    const std::string& user() const { return user_; }

    // The URI of a database, with the password (or without: then libpq looks elsewhere).
    std::string uri(const std::string& database, bool with_password = true) const {
        return "postgresql://" + user_ + (with_password ? ":" + password_ : "") + "@" + host_ + ":" + port_ +
               "/" + database;
    }

    // A new, empty database of UTF-8 text and locale (whatever the cluster's default), or of
    // the encoding and locale given; answers its URI.
    std::string create_database(const std::string& encoding = "UTF8", const std::string& locale = "C.UTF-8") {
        std::string name = "t" + std::to_string(++databases_);
        connect("postgres")->exec("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING '" + encoding +
                                  "' LOCALE '" + locale + "'");
        return uri(name);
    }

    // A connection for checks, to a database of the cluster or at a URI (throws PgError).
    std::unique_ptr<server::PgConnection> connect(const std::string& database) const {
        return connect_uri(uri(database));
    }
    static std::unique_ptr<server::PgConnection> connect_uri(const std::string& text) {
        std::string error;
        auto store = server::StoreUri::parse(text, error);
        auto params = server::PgConnectParams::parse(*store, error);
        return std::make_unique<server::PgConnection>(*params);
    }

    // The server stops (fast: connections are cut) and starts again with the same data.
    bool stop() { return control("stop"); }
    bool start() { return control("start"); }

    std::string log_path() const { return folder_.file("cluster.log"); }

private:
    static bool on_path(const std::string& program) {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path != nullptr ? path : "");
        for (std::string folder; std::getline(folders, folder, ':');)
            if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        return false;
    }

    static int free_port() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        close(fd);
        return ntohs(address.sin_port);
    }

    static std::string read_line(int fd, int seconds) {
        std::string line;
        char c;
        for (;;) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, seconds * 1000) != 1 || read(fd, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }

    bool control(const char* action) {
        pid_t child = fork();
        if (child == 0) {
            int log = open(log_path().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            setenv("PG_CLUSTER_CONF_ROOT", conf_root_.c_str(), 1);
            execlp("pg_ctlcluster", "pg_ctlcluster", "-m", "fast", version_.c_str(), "regress", action,
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempDir folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::string error_, host_, port_, user_, password_, version_, conf_root_;
    int databases_ = 0;
};

}  // namespace testing_support
