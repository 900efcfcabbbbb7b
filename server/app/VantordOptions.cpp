/*
 * Parses vantord's command line into VantordOptions and picks its data folder.
 * parse_vantord_options walks the arguments once: each flag sets a field, and each option with a
 * value consumes the next argument. Plain words starting with "user" are gathered, and
 * user_command checks their action and count after the loop. Checks that span options run last.
 * vantord_data_folder then resolves the folder from the options and the environment.
 */
#include "server/app/VantordOptions.h"

#include "foundation/util/Integer.h"
#include "server/ServerSettings.h"
#include "server/StoreUri.h"

namespace server {

const char kVantordUsage[] =
    "Usage: vantord [OPTION]...\n"
    "       vantord user add|remove|passwd NAME [--data-dir DIR] [--store URI]\n"
    "       vantord user list [--data-dir DIR] [--store URI]\n"
    "Serves shared memos to Pelko browsers, or manages the accounts of its store.\n"
    "\n"
    "  user add NAME    make an account; its password is read from the terminal (twice)\n"
    "                   or from the first line of standard input, never from the command\n"
    "                   line. With accounts every browser logs in\n"
    "  user passwd NAME set a new password; the account's logins end\n"
    "  user remove NAME remove the account; its logins end\n"
    "  user list        the names with an account, one a line\n"
    "\n"
    "  --port N         listen on TCP port N for this run (default: the setting, 18707;\n"
    "                   0 lets the system pick a free port)\n"
    "  --data-dir DIR   keep settings, users and memos in DIR\n"
    "  --loopback       accept connections from this machine only (127.0.0.1)\n"
    "  --store URI      keep memos, users and messages in 'files' (the data folder, the\n"
    "                   default) or in PostgreSQL: postgresql://USER@HOST/DB, also\n"
    "                   postgresql:///DB?host=/socket/dir; a password comes from ~/.pgpass\n"
    "  --import-files DIR  copy the packages and users of the data folder DIR into the\n"
    "                   PostgreSQL store, report the counts and end (again: no change)\n"
    "  --export-files DIR  copy the PostgreSQL store's packages and users into the data\n"
    "                   folder DIR, report the counts and end\n"
    "  --protected-mode on|off  while there are no accounts, serve only this machine (on,\n"
    "                   the default) or every address as before (off); for this run\n"
    "  --tls-self-signed  serve TLS with a self-signed certificate kept in the data\n"
    "                   folder (tls-cert.pem, tls-key.pem; made at the first such start);\n"
    "                   browsers pin its fingerprint, which standard error shows\n"
    "  --no-tray        run without the tray icon (as a service)\n"
    "  --verbose        write the debug log to standard error\n"
    "  --help           show this help and exit\n";

namespace {

// The words after "user": an action and, but for list, a name.
std::optional<UserCommand> user_command(const std::vector<std::string>& words, std::string& error) {
    UserCommand command;
    static const std::pair<const char*, UserCommand::Action> kActions[] = {
        {"add", UserCommand::Action::Add},
        {"remove", UserCommand::Action::Remove},
        {"passwd", UserCommand::Action::Passwd},
        {"list", UserCommand::Action::List}};
    bool known = false;
    // The whole table is checked against words[1]; with only "user" given there is no words[1],
    // and the action counts as unknown.
    for (const auto& [word, action] : kActions) {
        if (words.size() > 1 && words[1] == word) {
            command.action = action;
            known = true;
        }
    }
    if (!known) {
        error = "user takes add, remove, passwd or list (see --help)";
        return std::nullopt;
    }
    // Counts include "user" itself: "user list" is 2 words and "user add alice" is 3, while "user
    // add" gets "user add takes one name".
    const std::size_t wanted = command.action == UserCommand::Action::List ? 2 : 3;
    if (words.size() != wanted) {
        error = wanted == 2 ? "user list takes no name" : "user " + words[1] + " takes one name";
        return std::nullopt;
    }
    if (wanted == 3) command.name = words[2];
    return command;
}

}  // namespace

std::optional<VantordOptions> parse_vantord_options(const std::vector<std::string>& args, std::string& error) {
    VantordOptions options;
    std::vector<std::string> words;
    // A later occurrence of an option overwrites an earlier one.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // value consumes the next argument by advancing i, so an option's value is never read as
        // an option. When the option is the last argument, it fails with "needs a value".
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--no-tray") {
            options.no_tray = true;
        } else if (arg == "--loopback") {
            options.loopback = true;
        } else if (arg == "--tls-self-signed") {
            options.tls_self_signed = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--port") {
            auto text = value("--port");
            if (!text) return std::nullopt;
            auto port = tarn::whole_integer(*text);
            // 0 is allowed so the system can pick a free port; the range is 0 to 65535.
            if (!port || *port < 0 || *port > 65535) {
                error = "--port takes a number from 0 to 65535, not '" + *text + "'";
                return std::nullopt;
            }
            options.port = static_cast<int>(*port);
        } else if (arg == "--data-dir") {
            auto text = value("--data-dir");
            if (!text) return std::nullopt;
            if (text->empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            options.data_dir = *text;
        } else if (arg == "--store") {
            auto text = value("--store");
            if (!text) return std::nullopt;
            // The text is checked by StoreUri::parse, but the text, not the parse, is kept.
            if (!StoreUri::parse(*text, error)) return std::nullopt;
            options.store = *text;
        } else if (arg == "--protected-mode") {
            auto text = value("--protected-mode");
            if (!text) return std::nullopt;
            // An unreadable switch leaves protected_mode empty, which is the error case below.
            options.protected_mode = switch_value(*text);
            if (!options.protected_mode) {
                error = "--protected-mode takes on or off, not '" + *text + "'";
                return std::nullopt;
            }
        } else if (arg == "--import-files" || arg == "--export-files") {
            auto text = value(arg.c_str());
            if (!text) return std::nullopt;
            if (text->empty()) {
                error = arg + " needs a folder";
                return std::nullopt;
            }
            (arg == "--import-files" ? options.import_files : options.export_files) = *text;
        } else if (arg.rfind("--", 0) != 0 && (!words.empty() || arg == "user")) {
            words.push_back(arg);
        } else {
            error = "unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
    }
    if (!words.empty()) {
        options.user = user_command(words, error);
        if (!options.user) return std::nullopt;
    }
    // Checked after the loop because either option may come first.
    if (options.import_files && options.export_files) {
        error = "--import-files and --export-files go one at a time";
        return std::nullopt;
    }
    return options;
}

std::string vantord_data_folder(const VantordOptions& options) {
    // Order: --data-dir, then a non-empty VANTORD_DATA_DIR, then XDG_DATA_HOME plus "/Vantord" (/d
    // gives /d/Vantord), then HOME's .local/share/Vantord. Without HOME the path is relative to
    // the working folder.
    if (options.data_dir) return *options.data_dir;
    if (const char* dir = std::getenv("VANTORD_DATA_DIR"); dir != nullptr && *dir != '\0') return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') return std::string(xdg) + "/Vantord";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/Vantord";
}

}  // namespace server
