#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace pelko {

// Fetches one address into a local file with libcurl. Only http and https are fetched (and
// followed through at most 5 redirects); the body is read to its end, decompressed when the
// server compressed it, and written to a temporary file beside the target that is renamed
// into place only when everything arrived: a failed, cut or refused download leaves the old
// file as it was. Bounded: a connect time-out, a stall time-out, a total time-out and a size
// cap. Blocking; one fetch at a time per object; `cancel` may be called from any thread.
class FileDownloader {
public:
    enum class Result {
        Written,
        Failed,    // no connection, an error status, a cut or short body, a local write error
        TooLarge,  // over the size cap
        Cancelled,
    };

    struct Settings {
        std::string user_agent = "Mirva Downloader ver-1.00";
        // "host:port" of an HTTP proxy; empty: libcurl's own rule (the proxy variables of the
        // environment); "direct": none.
        std::string proxy;
        // A Cookie header value to send, or empty.
        std::string cookies;
        long connect_timeout_seconds = 20;
        long total_timeout_seconds = 300;
        long stall_seconds = 30;  // less than one byte a second for this long ends the fetch
        std::uint64_t max_bytes = std::uint64_t{256} << 20;
    };

    explicit FileDownloader(Settings settings);

    Result fetch(const std::string& address, const std::string& path);
    void cancel() { cancelled_ = true; }

private:
    Settings settings_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace pelko
