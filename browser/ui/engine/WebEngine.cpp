#include "browser/ui/engine/WebEngine.h"

#include <memory>

#include "browser/app/PageFeatures.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

// Blocks every load that would go to the network; the engine matches these before a request
// leaves, for documents, frames, their parts and sockets alike (case-insensitive).
constexpr char kOfflineRule[] =
    "[{\"trigger\":{\"url-filter\":\"^https?:\"},\"action\":{\"type\":\"block\"}},"
    "{\"trigger\":{\"url-filter\":\"^wss?:\"},\"action\":{\"type\":\"block\"}},"
    "{\"trigger\":{\"url-filter\":\"^ftp:\"},\"action\":{\"type\":\"block\"}}]";
constexpr char kOfflineRuleId[] = "offline";

struct RuleCall {
    WebEngine* engine;
    std::shared_ptr<bool> alive;
};

}  // namespace

WebEngine::WebEngine(const std::string& data_folder, const std::string& web_extensions) {
    const std::string base = data_folder + "/WebKit";
    data_manager_ = webkit_website_data_manager_new(
        "base-data-directory", base.c_str(), "base-cache-directory", (base + "/cache").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data_manager_);
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data_manager_);
    webkit_cookie_manager_set_persistent_storage(cookies, (base + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    // Before the first page: every web process loads the extension when it starts.
    webkit_web_context_set_web_extensions_directory(context_, web_extensions.c_str());
    // Page icons come from the engine's icon database, which follows the pages' icon links
    // and /favicon.ico on its own, off the user-interface thread.
    webkit_web_context_set_favicon_database_directory(context_, (base + "/icons").c_str());
    settings_ = webkit_settings_new();
    g_object_ref_sink(settings_);
    webkit_settings_set_zoom_text_only(settings_, TRUE);
    // Compositing every page through GL costs each view a layer tree and GL buffers (on a
    // software GL more than the page itself). Where the engine honours this, pages that ask
    // for it (3D transforms, video, WebGL) still get it and plain pages paint as they are;
    // recent engines composite always whatever it says.
    webkit_settings_set_hardware_acceleration_policy(settings_, WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND);
    // Script-opened windows reach the tab, which applies the popup setting itself.
    webkit_settings_set_javascript_can_open_windows_automatically(settings_, TRUE);

    // The offline rule is compiled off this thread; a few milliseconds after start it is there.
    rule_store_ = webkit_user_content_filter_store_new((base + "/rules").c_str());
    GBytes* rule = g_bytes_new_static(kOfflineRule, sizeof(kOfflineRule) - 1);
    webkit_user_content_filter_store_save(rule_store_, kOfflineRuleId, rule, nullptr, on_rule_compiled,
                                          new RuleCall{this, alive_});
    g_bytes_unref(rule);
}

WebEngine::~WebEngine() {
    *alive_ = false;
    if (offline_rule_ != nullptr) webkit_user_content_filter_unref(offline_rule_);
    g_object_unref(rule_store_);
    g_object_unref(settings_);
    g_object_unref(context_);
    g_object_unref(data_manager_);
}

void WebEngine::set_user_agent(const std::string& agent_utf8) {
    webkit_settings_set_user_agent(settings_, agent_utf8.empty() ? nullptr : agent_utf8.c_str());
}

std::string WebEngine::default_user_agent() {
    WebKitSettings* fresh = webkit_settings_new();
    g_object_ref_sink(fresh);
    const char* agent = webkit_settings_get_user_agent(fresh);
    std::string text = agent != nullptr ? agent : "";
    g_object_unref(fresh);
    return text;
}

void WebEngine::apply_download_flags(std::uint32_t flags) {
    const PageFeatures features = PageFeatures::from_flags(flags);
    webkit_settings_set_auto_load_images(settings_, features.images);
    webkit_settings_set_enable_media(settings_, features.media);
    webkit_settings_set_enable_webaudio(settings_, features.web_audio);
    webkit_settings_set_enable_javascript_markup(settings_, features.scripts);
}

void WebEngine::apply_proxy(const ProxyChoice& proxy) {
    switch (proxy.kind) {
        case ProxyChoice::Kind::System:
            webkit_website_data_manager_set_network_proxy_settings(
                data_manager_, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
            break;
        case ProxyChoice::Kind::Direct:
            webkit_website_data_manager_set_network_proxy_settings(
                data_manager_, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
            break;
        case ProxyChoice::Kind::Named: {
            WebKitNetworkProxySettings* settings =
                webkit_network_proxy_settings_new(proxy.uri.c_str(), nullptr);
            webkit_website_data_manager_set_network_proxy_settings(
                data_manager_, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
            webkit_network_proxy_settings_free(settings);
            break;
        }
    }
}

namespace {

struct ClearCall {
    std::function<void()> done;
};

void on_cleared(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ClearCall> call(static_cast<ClearCall*>(data));
    GError* error = nullptr;
    if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error)) {
        tarn::dlog() << "Failed to clear website data\n";
        g_clear_error(&error);
    }
    try {
        if (call->done) call->done();
    } catch (...) {
        tarn::dlog() << "Website data clearing: handler failed\n";
    }
}

}  // namespace

void WebEngine::clear_website_data(bool cookies, bool caches, std::function<void()> done) {
    int types = 0;
    if (cookies) types |= WEBKIT_WEBSITE_DATA_COOKIES;
    if (caches) types |= WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE;
    if (types == 0) {
        if (done) done();
        return;
    }
    webkit_website_data_manager_clear(data_manager_, static_cast<WebKitWebsiteDataTypes>(types), 0, nullptr,
                                      on_cleared, new ClearCall{std::move(done)});
}

void WebEngine::on_rule_compiled(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RuleCall> call(static_cast<RuleCall*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* rule =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
    if (rule == nullptr) {
        tarn::dlog() << "Offline rule: " << (error != nullptr ? error->message : "not compiled") << "\n";
        g_clear_error(&error);
        return;
    }
    if (!*call->alive) {
        webkit_user_content_filter_unref(rule);
        return;
    }
    WebEngine& engine = *call->engine;
    engine.offline_rule_ = rule;
    try {
        engine.offline_changed_.emit();
    } catch (...) {
        tarn::dlog() << "Offline rule: handler failed\n";
    }
}

bool WebEngine::set_offline(bool offline) {
    if (offline && offline_rule_ == nullptr) return false;
    if (offline != offline_) {
        offline_ = offline;
        offline_changed_.emit();
    }
    return true;
}

std::string WebEngine::version_text() {
    return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
           "." + std::to_string(webkit_get_micro_version());
}

}  // namespace pelko
