#pragma once

#include <cstdint>
#include <string>

namespace server {

// Vantord's settings, kept in `vantord.xml` in the data folder.
struct ServerSettings {
    static constexpr int kDefaultPort = 18707;
    static constexpr std::uint64_t kDefaultMaxRequest = 64ull * 1024 * 1024;

    int port = kDefaultPort;
    int cache_time = 2;       // minutes a package stays cached after its last use
    std::string cache_path;   // folder of the package files (UTF-8 path)
    int keep_msg = 10;        // days a waiting message is kept
    // Largest request a client may announce; a longer one ends its connection unread.
    std::uint64_t max_request = kDefaultMaxRequest;
};

// Reads the settings file; false (fields as they were) when it cannot be loaded. Elements
// missing from the file leave their fields unchanged.
bool load_server_settings(const std::string& path, ServerSettings& settings);

// Writes the settings file through a temporary file; false when it could not be written
// (the old file stays).
bool save_server_settings(const std::string& path, const ServerSettings& settings);

}  // namespace server
