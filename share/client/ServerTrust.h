#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace share {

// The certificates a browser trusts for its share servers over TLS, as SSH trusts hosts: a
// certificate some authority of the system's store vouches for (and that names the host) is
// trusted; any other is trusted only once the user accepted its fingerprint for that
// server (host and port), which is then pinned in a file of the browser's data folder, one
// line "HOST:PORT FINGERPRINT" each. A pinned server that shows another certificate is
// refused: someone may stand between the browser and its server.
//
// Threads: any thread (one mutex); the file is read at construction and written at each pin.
class ServerTrust {
public:
    // The file's name in the browser's data folder.
    static constexpr const char* kFileName = "sharepins.txt";

    enum class Verdict {
        Vouched,  // an authority vouches for the certificate
        Pinned,   // the user accepted this very certificate for this server
        Unknown,  // no authority, no pin: ask the user
        Changed,  // pinned, but this is another certificate: refuse
    };

    // `pins_file` empty: pins live in memory only (tests).
    explicit ServerTrust(std::string pins_file);

    Verdict judge(const std::string& host, int port, bool vouched, const std::string& fingerprint) const;
    // Pins (or pins anew) a server's fingerprint; false when the file could not be written
    // (the pin holds for this run all the same).
    bool pin(const std::string& host, int port, const std::string& fingerprint);
    std::optional<std::string> pinned(const std::string& host, int port) const;

private:
    static std::string key(const std::string& host, int port);

    const std::string file_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> pins_;  // "host:port" -> fingerprint
};

}  // namespace share
