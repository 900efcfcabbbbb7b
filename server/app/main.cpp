// vantord: the share server. On a graphical desktop it shows its tray icon and settings
// dialog; with --no-tray or without a display it runs headless. "終了", SIGTERM and SIGINT
// all end it the same way: stop listening, write the cache, save the settings.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/net/ListenSocket.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/tls/CertificateFile.h"
#include "foundation/tls/TlsContext.h"
#include "server/ListenerThread.h"
#include "server/NotifierThread.h"
#include "server/ServerCore.h"
#include "server/StoreUri.h"
#include "server/app/AccountCommand.h"
#include "server/app/VantordOptions.h"
#include "server/pg/PgAccountStore.h"
#include "server/pg/PgChangeFeed.h"
#include "server/pg/PgDatabase.h"
#include "server/pg/PgFileTransfer.h"
#include "server/pg/PgMessageCenter.h"
#include "server/pg/PgPackageStore.h"
#include "server/pg/PgPool.h"
#include "server/ui/DesktopSession.h"

namespace {

// One server per data folder: a second start would fight over the same files.
bool lock_data_folder(const std::string& folder) {
    std::string path = folder + "/vantord.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // held until the process ends
}

// Descriptors beyond the connections and notice connections: package files, the listening
// socket, the notifier's epoll set, connections accepted by waiting handlers before they are
// cut or refused at the cap.
constexpr rlim_t kReservedDescriptors = server::ConnectionRoster::kMaxWaiting + 64;

struct DescriptorBudget {
    int connections;
    int subscribers;
};

// The caps on connections and on notice connections that the descriptor limit allows,
// after raising the soft limit as far as the hard one: a server out of descriptors could
// not accept the connection that makes room at the cap. Request connections come first:
// browsers work without notices.
DescriptorBudget budget_within_descriptor_limit(DescriptorBudget wanted) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
    rlim_t needed = static_cast<rlim_t>(wanted.connections) + static_cast<rlim_t>(wanted.subscribers) +
                    kReservedDescriptors;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= needed) return wanted;
    long long available = files.rlim_cur > kReservedDescriptors
                              ? static_cast<long long>(files.rlim_cur - kReservedDescriptors)
                              : 2;
    DescriptorBudget allowed;
    allowed.connections = static_cast<int>(std::clamp<long long>(available - 1, 1, wanted.connections));
    allowed.subscribers =
        static_cast<int>(std::clamp<long long>(available - allowed.connections, 1, wanted.subscribers));
    std::fprintf(
        stderr,
        "vantord: %d connections and %d notice connections at most (the limit of open files is %llu)\n",
        allowed.connections, allowed.subscribers, static_cast<unsigned long long>(files.rlim_cur));
    return allowed;
}

bool display_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Serves until SIGTERM or SIGINT (blocked in every thread) arrives.
void wait_headless(const sigset_t& stop_signals) {
    int received = 0;
    sigwait(&stop_signals, &received);
}

// The store of this run: the option, else the setting. Ends the program on a bad one.
std::optional<server::StoreUri> chosen_store(const server::VantordOptions& options,
                                             const server::ServerSettings& settings) {
    std::string error;
    auto store = server::StoreUri::parse(options.store.value_or(settings.store), error);
    if (!store)
        std::fprintf(stderr, "vantord: %s%s\n", error.c_str(),
                     options.store ? "" : " (the store setting in vantord.xml)");
    if (store && options.store && store->has_password())
        std::fprintf(stderr,
                     "vantord: warning: a password on the command line is visible to every user of this "
                     "machine; keep it in ~/.pgpass instead\n");
    return store;
}

// --import-files and --export-files: copies, reports and ends.
int transfer(const server::VantordOptions& options, const std::string& folder) {
    server::ServerSettings settings;
    server::load_server_settings(folder + "/vantord.xml", settings);
    auto store = chosen_store(options, settings);
    if (!store) return 2;
    if (!store->database) {
        std::fprintf(stderr,
                     "vantord: --import-files and --export-files need a PostgreSQL store "
                     "(--store postgresql://…)\n");
        return 2;
    }
    std::string error;
    auto pool = server::open_database(*store, 1, error);
    if (!pool) {
        std::fprintf(stderr, "vantord: %s\n", error.c_str());
        return 1;
    }
    server::PgFileTransfer transfer(*pool);
    const bool importing = options.import_files.has_value();
    try {
        auto counts = importing ? transfer.import_folder(*options.import_files)
                                : transfer.export_folder(*options.export_files);
        std::printf("%s\n", server::PgFileTransfer::report(importing, counts).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantord: %s stopped: %s\n", importing ? "the import" : "the export", e.what());
        return 1;
    }
}

// The TLS context of this run: the self-signed certificate of the data folder (made when
// missing) or the configured files; null without TLS. False when TLS was asked for and
// cannot be had (the start ends: a server must not fall back to plain text).
bool tls_of_run(const server::VantordOptions& options, const server::ServerSettings& settings,
                const std::string& folder, std::unique_ptr<tarn::TlsContext>& context) {
    std::string certificate = settings.tls_cert;
    std::string key = settings.tls_key;
    if (options.tls_self_signed) {
        certificate = folder + "/tls-cert.pem";
        key = folder + "/tls-key.pem";
        std::error_code ec;
        if (!std::filesystem::exists(certificate, ec) || !std::filesystem::exists(key, ec)) {
            char host[256] = "localhost";
            gethostname(host, sizeof host - 1);
            std::string error;
            if (!tarn::CertificateFile::make_self_signed(certificate, key, host, error)) {
                std::fprintf(stderr, "vantord: %s\n", error.c_str());
                return false;
            }
            std::fprintf(stderr, "vantord: made a self-signed certificate for %s in %s\n", host,
                         certificate.c_str());
        }
    }
    if (certificate.empty() && key.empty()) return true;
    if (certificate.empty() || key.empty()) {
        std::fprintf(stderr, "vantord: TLS needs both tls_cert and tls_key in vantord.xml\n");
        return false;
    }
    std::string error;
    context = tarn::TlsContext::server(certificate, key, error);
    if (!context) {
        std::fprintf(stderr, "vantord: cannot serve TLS: %s\n", error.c_str());
        return false;
    }
    // What a browser shows before it pins a certificate no authority vouches for.
    std::fprintf(stderr, "vantord: serving TLS; the certificate's SHA-256 fingerprint is %s\n",
                 tarn::CertificateFile::fingerprint(certificate).value_or("unknown").c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = server::parse_vantord_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "vantord: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(server::kVantordUsage, stdout);
        return 0;
    }
    tarn::dlog().enable_from_environment("VANTORD_DEBUG");
    if (options->verbose) tarn::dlog().set_enabled(true);

    std::string folder = server::vantord_data_folder(*options);
    if (options->import_files || options->export_files) return transfer(*options, folder);
    if (options->user) {
        server::ServerSettings settings;
        server::load_server_settings(folder + "/vantord.xml", settings);
        auto store = chosen_store(*options, settings);
        if (!store) return 2;
        return server::AccountCommand::run(*options->user, *store, folder);
    }
    std::error_code ec;
    std::filesystem::create_directories(folder + "/Memo", ec);
    if (ec) {
        std::fprintf(stderr, "vantord: cannot create the data folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    if (!lock_data_folder(folder)) {
        std::fprintf(stderr, "vantord: another Vantord is already running with the data folder %s\n", folder.c_str());
        return 1;
    }

    server::ServerCore core(folder);
    core.load();
    core.set_protected_mode(options->protected_mode);
    server::ServerSettings settings = core.settings();
    auto store = chosen_store(*options, settings);
    if (!store) return 2;
    std::shared_ptr<server::PgPool> pool;
    if (store->database) {
        pool = server::open_database(*store, static_cast<std::size_t>(settings.store_pool), error);
        if (!pool) {
            std::fprintf(stderr, "vantord: %s\n", error.c_str());
            return 1;
        }
        core.use_stores(std::make_unique<server::PgPackageStore>(pool),
                        std::make_unique<server::PgMessageCenter>(pool),
                        std::make_unique<server::PgAccountStore>(pool), *store);
    }
    std::unique_ptr<tarn::TlsContext> tls;
    if (!tls_of_run(*options, settings, folder, tls)) return 2;
    if (tls) core.use_tls(std::move(tls), settings.allow_plain);
    // What a crash left of interrupted writes is never a package.
    core.remove_temporary_files();
    // The file store's memo text index is built before serving if it has to be.
    if (server::FilePackageStore* files = core.file_packages()) files->open_search_index();
    const int port = options->port.value_or(settings.port);

    // Signals are taken by sigwait or by the desktop's main loop; every thread started
    // later inherits the mask, so none of them is interrupted by one.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    tarn::ListenSocket socket;
    auto scope = options->loopback ? tarn::ListenSocket::Scope::Loopback : tarn::ListenSocket::Scope::AnyAddress;
    // A backlog of one drops the connections of browsers that arrive together; their
    // retries come a second later.
    if (!socket.listen(port, scope, SOMAXCONN)) {
        const char* reason = std::strerror(errno);
        std::fprintf(stderr, "vantord: cannot listen on port %d: %s\n", port, reason);
        if (!options->no_tray && display_named() && server::DesktopSession::open_display())
            server::DesktopSession::show_start_failure(
                "ポート番号 " + std::to_string(port) + " で接続を待ち受けられないため、Vantordを起動できません。",
                reason);
        return 2;
    }
    DescriptorBudget budget =
        budget_within_descriptor_limit({settings.max_connections, settings.max_subscribers});
    server::NotifierThread::Limits notice_limits = server::NotifierThread::limits_of(settings);
    notice_limits.max_subscribers = budget.subscribers;
    server::NotifierThread notifier(notice_limits);
    // Every server on one database hears of every change, its own too, from the database.
    std::optional<server::PgChangeFeed> feed;
    // Without epoll the server still serves, as one that does not know the notice connection.
    if (notifier.open() && notifier.start()) {
        if (pool) {
            feed.emplace(pool->params(), notifier);
            feed->open();
            if (!feed->start()) std::fprintf(stderr, "vantord: cannot start the notice feed thread\n");
        } else {
            core.set_change_listener(&notifier);
        }
    } else {
        std::fprintf(stderr, "vantord: notices are off (the notifier could not start)\n");
    }
    server::ConnectionRoster::Limits limits;
    limits.max_connections = budget.connections;
    limits.request_time = std::chrono::seconds(settings.request_timeout);
    server::ListenerThread listener(core, socket, limits, notifier.is_running() ? &notifier : nullptr);
    if (!listener.start()) {
        std::fprintf(stderr, "vantord: cannot start the listener thread\n");
        return 1;
    }
    std::printf("Vantord serving on %s:%d, data in %s, store %s\n", options->loopback ? "127.0.0.1" : "*",
                socket.port(), folder.c_str(), store->masked().c_str());
    std::fflush(stdout);

    auto shut_down = [&] {
        listener.stop_all();
        if (feed) feed->stop(-1);
        notifier.stop_all();
        if (!core.save_all_cache())
            std::fprintf(stderr, "vantord: some memo packages could not be written; see the debug log\n");
        if (!core.save()) std::fprintf(stderr, "vantord: could not save the settings in %s\n", folder.c_str());
    };
    if (options->no_tray) {
        wait_headless(stop_signals);
    } else if (!display_named() || !server::DesktopSession::open_display()) {
        std::fprintf(stderr, "vantord: no display; running without a tray icon\n");
        wait_headless(stop_signals);
    } else {
        server::DesktopSession desktop(core);
        desktop.on_display_lost([&] {
            std::fprintf(stderr, "vantord: the display went away; ending\n");
            shut_down();
        });
        desktop.run();
    }
    shut_down();
    return 0;
}
