#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace server {

// Vantord's settings, kept in `vantord.xml` in the data folder.
struct ServerSettings {
    static constexpr int kDefaultPort = 18707;
    static constexpr std::uint64_t kDefaultMaxRequest = 64ull * 1024 * 1024;
    static constexpr int kDefaultMaxConnections = 1024;
    static constexpr int kMaxMaxConnections = 65536;  // one thread each
    static constexpr int kDefaultRequestTimeout = 30;
    static constexpr int kMaxRequestTimeout = 24 * 60 * 60;
    static constexpr int kDefaultMaxSubscribers = 10000;
    static constexpr int kMaxMaxSubscribers = 1000000;
    static constexpr int kDefaultMaxSubscribedAddresses = 256;
    static constexpr int kMaxMaxSubscribedAddresses = 65536;
    static constexpr int kDefaultHeartbeat = 30;
    static constexpr int kDefaultStallTimeout = 30;
    static constexpr int kDefaultStorePool = 8;
    static constexpr int kMaxStorePool = 256;
    static constexpr int kDefaultTokenDays = 30;
    static constexpr int kMaxTokenDays = 365;

    int port = kDefaultPort;
    int cache_time = 2;      // minutes a package stays cached after its last use
    std::string cache_path;  // folder of the package files (UTF-8 path)
    int keep_msg = 10;       // days a waiting message is kept
    // Largest request a client may announce; a longer one ends its connection unread.
    std::uint64_t max_request = kDefaultMaxRequest;
    // Open connections at most (1 to 65536); at the cap a new one takes the place of the
    // one that has waited longest for a request. Used from the next start.
    int max_connections = kDefaultMaxConnections;
    // Seconds a connection may take to deliver a whole request, the first one or the next
    // after a reply (1 to 86400); a connection that takes longer is closed. From the next start.
    int request_timeout = kDefaultRequestTimeout;
    // Notice connections held at once (1 to 1000000); a subscription beyond them is answered
    // "full". From the next start.
    int max_subscribers = kDefaultMaxSubscribers;
    // Addresses one subscription may watch (1 to 65536). From the next start.
    int max_subscribed_addresses = kDefaultMaxSubscribedAddresses;
    // Seconds without a notice after which a subscriber gets a heartbeat (1 to 86400). From
    // the next start.
    int heartbeat = kDefaultHeartbeat;
    // Seconds a notice connection may stay unwritable before it is closed (1 to 86400).
    // From the next start.
    int stall_timeout = kDefaultStallTimeout;
    // Where packages, users and messages are kept: "files" or a postgresql:// URI (see
    // StoreUri; it may hold a password, so the file is then readable by its owner only).
    // From the next start.
    std::string store = "files";
    // Database connections of this server at most (1 to 256), shared by all its clients.
    int store_pool = kDefaultStorePool;
    // Protected mode: while the server has no accounts it serves only clients on this
    // machine (loopback addresses); others are refused. Off serves everyone as before.
    bool protected_mode = true;
    // Days a login's token is valid (1 to 365); a browser then logs in again.
    int token_days = kDefaultTokenDays;
    // TLS: the server's certificate chain and key (PEM files, UTF-8 paths); empty: no TLS
    // unless --tls-self-signed. From the next start.
    std::string tls_cert;
    std::string tls_key;
    // With TLS on, plain connections are still served from other machines (off: only from
    // this machine). From the next start.
    bool allow_plain = false;
};

// "on", "yes", "true", "1" and "off", "no", "false", "0" (any case); nullopt for anything else.
std::optional<bool> switch_value(const std::string& text);

// Reads the settings file; false (fields as they were) when it cannot be loaded. Elements
// missing from the file leave their fields unchanged; a limit out of its range (also zero or
// no number) takes its default.
bool load_server_settings(const std::string& path, ServerSettings& settings);

// Writes the settings file through a temporary file; false when it could not be written
// (the old file stays).
bool save_server_settings(const std::string& path, const ServerSettings& settings);

}  // namespace server
