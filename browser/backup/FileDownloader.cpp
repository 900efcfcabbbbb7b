/*
 * Downloads one address into an AtomicFileStream with a fresh libcurl easy handle per fetch, and
 * commits the file only when the transfer ended well. Two callbacks share a Transfer record that
 * lives on the stack of `fetch`: `on_body` enforces the size cap and records write failures, and
 * `on_progress` polls the cancel flag. `cancelled_` is never reset, so after a cancel every later
 * fetch answers Cancelled at once. libcurl's global setup runs once per process, before the first
 * handle is made.
 */
#include "browser/backup/FileDownloader.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Lives only during `curl_easy_perform`; `file` and `cancelled` point at the stream of `fetch` and
// at the downloader's flag.
struct Transfer {
    tarn::AtomicFileStream* file;
    std::uint64_t bytes = 0;
    std::uint64_t max_bytes = 0;
    bool too_large = false;
    bool write_failed = false;
    const std::atomic<bool>* cancelled;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The cap is checked before writing, so a chunk that would cross it writes nothing. With
    // max_bytes 100 and 90 kept, a 20-byte chunk gives 110 > 100. Returning anything other than
    // `bytes` makes libcurl abort the transfer with a write error.
    if (transfer->bytes + bytes > transfer->max_bytes) {
        transfer->too_large = true;
        return 0;  // ends the transfer
    }
    // An exception must not unwind through libcurl's C frames, so any throw is turned into a write
    // failure.
    try {
        if (!transfer->file->write(data, bytes)) {
            transfer->write_failed = true;
            return 0;
        }
    } catch (...) {
        transfer->write_failed = true;
        return 0;
    }
    transfer->bytes += bytes;
    return bytes;
}

// A nonzero return aborts the transfer. libcurl also calls this while no data arrives, so a cancel
// takes effect during a stall too.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

// `call_once` runs `curl_global_init` only for the first downloader, even when several are built
// at once on different threads.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

FileDownloader::FileDownloader(Settings settings) : settings_(std::move(settings)) { init_curl_once(); }

FileDownloader::Result FileDownloader::fetch(const std::string& address, const std::string& path) {
    if (cancelled_) return Result::Cancelled;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return Result::Failed;
    // The stream is created before any network request, so an unwritable path fails without
    // contacting the server.
    std::unique_ptr<tarn::AtomicFileStream> file;
    try {
        file = std::make_unique<tarn::AtomicFileStream>(path);
    } catch (const std::exception&) {
        tarn::dlog() << "Download: cannot write " << path << "\n";
        return Result::Failed;
    }
    Transfer transfer{file.get(), 0, settings_.max_bytes, false, false, &cancelled_};
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, settings_.user_agent.c_str());
    // The body is decoded before `on_body` sees it, so the cap counts decoded bytes.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // any the library can decode
    // Time-outs then work without signals, because fetches run off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings_.connect_timeout_seconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, settings_.total_timeout_seconds);
    // With the defaults, a fetch that receives fewer than 1 byte a second for 30 seconds is ended.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings_.stall_seconds);
    // This refuses a body whose announced size is over the cap early; `on_body` still counts
    // bytes, because the size can be missing.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.max_bytes));
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);  // any status of 400 and more is a failure
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Progress callbacks are off by default; without this line the cancel check would never run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // An empty CURLOPT_PROXY turns off every proxy, including those set in the environment.
    if (settings_.proxy == "direct")
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    else if (!settings_.proxy.empty())
        curl_easy_setopt(c, CURLOPT_PROXY, settings_.proxy.c_str());
    if (!settings_.cookies.empty()) curl_easy_setopt(c, CURLOPT_COOKIE, settings_.cookies.c_str());

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The cancel flag is checked first, because an aborted transfer also ends in an error code
    // that would otherwise count as Failed.
    if (cancelled_) return Result::Cancelled;
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) return Result::TooLarge;
    // A body shorter than announced ends in CURLE_PARTIAL_FILE; only a whole 200 answer is kept.
    if (code != CURLE_OK || status != 200 || transfer.write_failed) {
        tarn::dlog() << "Download failed: " << address << " (" << curl_easy_strerror(code) << ", " << status
                     << ")\n";
        return Result::Failed;
    }
    // Only here does the temporary file take the target's place.
    return file->commit() ? Result::Written : Result::Failed;
}

}  // namespace pelko
