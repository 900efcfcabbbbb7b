#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <sigc++/sigc++.h>

#include "browser/app/ProxyChoice.h"

namespace pelko {

// The engine's per-run state shared by every tab: one web context whose website data
// (cookies, caches, local storage) lives under the data folder, and one settings object
// that carries the user agent and the download-control flags, and the switch for working
// offline. Owns its GObject references. User-interface thread only.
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

    // Working offline. The engine has no such switch: while offline, every view holds a
    // content rule that blocks each load going to the network (http, https, ftp, ws, wss)
    // before it leaves, documents and their parts alike; local files and pages already shown
    // stay, and going online reloads nothing. The rule is compiled once, in the background,
    // when the engine starts: until it is ready (or when it cannot be compiled) offline is
    // unavailable and `set_offline(true)` answers false.
    bool offline_available() const { return offline_rule_ != nullptr; }
    bool offline() const { return offline_; }
    bool set_offline(bool offline);
    // The rule views hold while offline; null until compiled. Owned by the engine.
    WebKitUserContentFilter* offline_rule() const { return offline_rule_; }
    // Offline went on or off, or became available.
    sigc::signal<void()>& signal_offline_changed() { return offline_changed_; }

private:
    static void on_rule_compiled(GObject* source, GAsyncResult* result, gpointer data);

    WebKitWebsiteDataManager* data_manager_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    WebKitSettings* settings_ = nullptr;
    WebKitUserContentFilterStore* rule_store_ = nullptr;
    WebKitUserContentFilter* offline_rule_ = nullptr;
    bool offline_ = false;
    sigc::signal<void()> offline_changed_;
    // Cleared when the engine goes, so that a late compilation finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelko
