#pragma once

#include <optional>
#include <string>

#include "server/ServerSettings.h"

namespace server {

class ServerCore;

// The texts of the settings dialog's four fields, in UTF-8, as the user typed them.
struct SettingsFields {
    std::string port;
    std::string cache_path;
    std::string cache_time;
    std::string keep_msg;
};

enum class SettingsField { Port, CachePath, CacheTime, KeepMsg };

// What the settings dialog does, without any widget: fills the fields from the settings in
// use, checks them and stores them on OK. Cancel needs nothing: the settings change only in
// `accept`. Call from the user-interface thread only; the core must outlive the form.
class SettingsForm {
public:
    static constexpr int kMinPort = 1024;
    static constexpr int kMaxPort = 65535;
    static constexpr int kMinCacheTime = 1;   // minutes
    static constexpr int kMaxCacheTime = 60;
    static constexpr int kMinKeepMsg = 1;     // days
    static constexpr int kMaxKeepMsg = 30;

    struct Problem {
        SettingsField field;
        std::string message;  // Japanese, UTF-8, for a message box
    };

    enum class Outcome { Invalid, Saved, SaveFailed };
    struct Result {
        Outcome outcome = Outcome::Saved;
        std::optional<Problem> problem;  // set for Invalid
        std::string message;             // Invalid and SaveFailed: what to tell the user
    };

    explicit SettingsForm(ServerCore& core) : core_(core) {}

    // The fields showing the settings in use.
    SettingsFields current() const;
    // Where the server keeps memos: "files", or the database's URI with its password masked.
    std::string store_shown() const;

    // Checks the fields in the dialog's order; the first bad one is answered. `base` gives
    // the settings the dialog does not show.
    static std::optional<Problem> check(const SettingsFields& fields, const ServerSettings& base,
                                        ServerSettings& result);

    // OK: a bad field changes nothing (Invalid, the dialog stays open). Otherwise the values
    // take effect under the store lock at once (the listener keeps its port until the next
    // start) and vantord.xml and user.xml are written; SaveFailed when they could not be.
    Result accept(const SettingsFields& fields);

private:
    ServerCore& core_;
};

}  // namespace server
