/*
 * Reads the proxy settings into a choice: System by default, Direct for mode 1, and Named from the
 * list otherwise.
 */
#include "browser/app/ProxyChoice.h"

#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

ProxyChoice ProxyChoice::from_settings(const AppSettings& settings) {
    ProxyChoice choice;
    if (settings.proxy_mode == 0) return choice;
    if (settings.proxy_mode == 1) {
        choice.kind = Kind::Direct;
        return choice;
    }
    // Any mode other than 0 or 1 reads the list; an index of -1 or past the end, or an empty
    // entry, falls back to System.
    if (settings.proxy_index < 0 ||
        static_cast<std::size_t>(settings.proxy_index) >= settings.proxy_list.size() ||
        settings.proxy_list[static_cast<std::size_t>(settings.proxy_index)].empty()) {
        tarn::dlog() << "Proxy index out of the list\n";
        return choice;
    }
    const std::string& entry = settings.proxy_list[static_cast<std::size_t>(settings.proxy_index)];
    choice.kind = Kind::Named;
    std::string server = tarn::to_utf8(entry);
    choice.uri = server.find("://") == std::string::npos ? "http://" + server : server;
    return choice;
}

}  // namespace pelko
