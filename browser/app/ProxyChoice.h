#pragma once

#include <string>

#include "browser/settings/AppSettings.h"

namespace pelko {

// The network proxy a run uses, from the proxy mode of the settings:
//   0 the desktop's configured settings, 1 direct connection,
//   2 the proxy list's entry at the proxy index ("host:port", used as http://host:port).
// A mode-2 index outside the list, or an empty entry, falls back to the desktop's settings.
struct ProxyChoice {
    enum class Kind { System, Direct, Named };

    Kind kind = Kind::System;
    std::string uri;  // for Named: "http://host:port" (UTF-8)

    static ProxyChoice from_settings(const AppSettings& settings);

    bool operator==(const ProxyChoice&) const = default;
};

}  // namespace pelko
