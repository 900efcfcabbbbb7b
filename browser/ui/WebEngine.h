#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "browser/app/ProxyChoice.h"

namespace pelko {

// The engine's per-run state shared by every tab: one web context whose website data
// (cookies, caches, local storage) lives under the data folder, and one settings object
// that carries the user agent and the download-control flags. Owns its GObject references.
// User-interface thread only.
class WebEngine {
public:
    // `data_folder` is the browser's data folder; `web_extensions` the folder of our web
    // process extension, which keeps the memo layer inside the pages (both UTF-8).
    WebEngine(const std::string& data_folder, const std::string& web_extensions);
    ~WebEngine();
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;

    WebKitWebContext* context() const { return context_; }
    WebKitSettings* settings() const { return settings_; }

    // Sets the agent text of every view; empty keeps the engine's own.
    void set_user_agent(const std::string& agent_utf8);
    // The agent text the engine sends by itself (UTF-8).
    static std::string default_user_agent();
    // The download-control flags (AppSettings::security_flags bits) as engine settings;
    // pages loaded afterwards follow them. Without scripts the pages' own scripts are off;
    // our layer's script still runs.
    void apply_download_flags(std::uint32_t flags);
    void apply_proxy(const ProxyChoice& proxy);

    // Clears cookies and/or the disk and memory caches; `done` runs on the main loop when
    // the engine has finished (at once when there is nothing to clear).
    void clear_website_data(bool cookies, bool caches, std::function<void()> done);

    // The running engine version as "major.minor.micro".
    static std::string version_text();

private:
    WebKitWebsiteDataManager* data_manager_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    WebKitSettings* settings_ = nullptr;
};

}  // namespace pelko
