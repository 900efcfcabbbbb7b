/*
 * Keeps a fingerprint per server, keyed "host:port", in a map loaded from a text file once and
 * rewritten in full at each pin. judge looks at the authority's vouching first and the pins only
 * after it. Lookups and pins hold the one mutex, and a pin writes its file while still holding it,
 * so concurrent pins reach the file one after another.
 */
#include "share/client/ServerTrust.h"

#include <fstream>
#include <sstream>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"

namespace share {

namespace {

// Longest line of the file taken; a fingerprint with its server is far shorter.
constexpr std::size_t kMaxLine = 1024;

}  // namespace

ServerTrust::ServerTrust(std::string pins_file) : file_(std::move(pins_file)) {
    // An empty name loads nothing; an unreadable or missing file also leaves no pins, without any
    // error.
    if (file_.empty()) return;
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
        // An overlong line is skipped whole rather than cut.
        if (line.size() > kMaxLine) continue;
        std::istringstream fields(line);
        std::string server, fingerprint;
        // Lines with fewer than two fields are ignored, and extra fields are dropped; a later line
        // for the same server replaces an earlier one.
        if (fields >> server >> fingerprint) pins_[server] = fingerprint;
    }
}

// For example, host "h" and port 8080 give "h:8080".
std::string ServerTrust::key(const std::string& host, int port) { return host + ":" + std::to_string(port); }

ServerTrust::Verdict ServerTrust::judge(const std::string& host, int port, bool vouched,
                                        const std::string& fingerprint) const {
    // Vouching wins without a lookup, so a pinned server that now shows a vouched certificate is
    // accepted.
    if (vouched) return Verdict::Vouched;
    std::optional<std::string> known = pinned(host, port);
    if (!known) return Verdict::Unknown;
    // The comparison is an exact string match.
    return *known == fingerprint ? Verdict::Pinned : Verdict::Changed;
}

std::optional<std::string> ServerTrust::pinned(const std::string& host, int port) const {
    std::lock_guard lock(mutex_);
    auto found = pins_.find(key(host, port));
    if (found == pins_.end()) return std::nullopt;
    return found->second;
}

bool ServerTrust::pin(const std::string& host, int port, const std::string& fingerprint) {
    std::lock_guard lock(mutex_);
    // Names with white space could not be read back; no server is named so.
    pins_[key(host, port)] = fingerprint;
    if (file_.empty()) return true;
    try {
        // Every pin is written again, in key order because the map is ordered, with mode 0600.
        tarn::AtomicFileStream out(file_, 0600);
        for (const auto& [server, print] : pins_) {
            const std::string line = server + " " + print + "\n";
            out.write(line.data(), line.size());
        }
        if (out.commit()) return true;
    } catch (const tarn::IOException&) {
    }
    // Both a failed commit and an IOException end here.
    tarn::dlog() << "the pinned certificates could not be written to " << file_ << "\n";
    return false;
}

}  // namespace share
