#pragma once

#include <optional>
#include <string>
#include <vector>

namespace server {

// `vantord user ACTION [NAME]`: manages the accounts of the store instead of serving.
struct UserCommand {
    enum class Action { Add, Remove, Passwd, List };
    Action action = Action::List;
    std::string name;  // as typed (UTF-8); empty for List
};

// Command line of vantord.
struct VantordOptions {
    bool no_tray = false;
    bool loopback = false;  // listen on 127.0.0.1 only
    bool verbose = false;
    bool help = false;
    std::optional<int> port;
    std::optional<std::string> data_dir;
    // The store for this run (see StoreUri), over the `store` setting; never saved.
    std::optional<std::string> store;
    // Protected mode for this run, over the `protected_mode` setting; never saved.
    std::optional<bool> protected_mode;
    // Serve TLS with the self-signed certificate kept in the data folder (made at the
    // first such start), over the tls_cert and tls_key settings.
    bool tls_self_signed = false;
    // Instead of serving: copy a file store's packages and users (a data folder) into the
    // database store, or the database's into a data folder; then end.
    std::optional<std::string> import_files;
    std::optional<std::string> export_files;
    std::optional<UserCommand> user;
};

// Parses the arguments after the program name; on a bad argument answers nullopt and puts
// a one-line reason into `error`.
std::optional<VantordOptions> parse_vantord_options(const std::vector<std::string>& args, std::string& error);

// The data folder: the option, else $VANTORD_DATA_DIR, else $XDG_DATA_HOME/Vantord, else
// ~/.local/share/Vantord.
std::string vantord_data_folder(const VantordOptions& options);

extern const char kVantordUsage[];

}  // namespace server
