#pragma once

#include <optional>
#include <string>

namespace pelko {

// The password of the user's account on the share server, kept in the desktop's Secret
// Service (through libsecret) and nowhere else: under the schema "org.pelko.SharePassword"
// with the server ("host:port") and the user name as attributes (UTF-8). Without a Secret
// Service nothing is kept: the password then holds for this run only. Blocking calls; the
// first one connects to the session bus. Neither the password nor a part of it ever goes to
// the debug log.
class SharePasswordStore {
public:
    // The password kept for the user on the server; nullopt when none is (or no Secret
    // Service runs).
    static std::optional<std::string> load(const std::string& server, const std::string& user);
    // Keeps the password (an empty one removes what was kept); false when it cannot be kept.
    static bool save(const std::string& server, const std::string& user, const std::string& password);
};

}  // namespace pelko
