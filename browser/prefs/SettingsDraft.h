#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/input/TabFunction.h"
#include "browser/prefs/SecurityChoices.h"
#include "browser/prefs/UserAgentChoice.h"
#include "browser/settings/AppSettings.h"

namespace pelko {

// What the settings dialog edits, page by page: copied from the settings when the dialog
// opens, edited by its controls, and copied back only when it closes with OK (`apply`).
// Texts are Shift_JIS like the settings; the dialog converts at its widgets. Function ids
// are kept as stored, so an id outside 0..13 stays as it was unless the user changes it.
// Plain logic, UI thread only.
struct SettingsDraft {
    // The message of an "追加" that has no valid gesture or key, or no function.
    static constexpr std::string_view kNotValidMessage = "有効なマウスジェスチャーではありません";

    // `engine_agent`: the agent text the engine sends by itself (Shift_JIS).
    SettingsDraft(const AppSettings& settings, std::string engine_agent);

    // "フォルダ"
    std::string memo_folder;
    // "ブラウザ"
    UserAgentChoice agents;
    UserAgentChoice::Kind agent_kind = UserAgentChoice::Kind::Engine;
    std::string agent_text;  // what the edit shows
    SecurityChoices security;
    bool block_popups = false;
    bool block_script_errors = true;
    bool favorites_order = true;
    bool open_last = true;
    // "Proxyリスト"
    std::vector<std::string> proxy_list;
    std::string proxy_login;
    std::string proxy_password;
    // "終了時処理"
    bool clear_cookies = false;
    bool clear_history = false;
    bool clear_temporary_files = false;
    bool clear_closed_tabs = false;
    // "マウスジェスチャ"
    std::int32_t rocker_left_right = 2;
    std::int32_t rocker_right_left = 1;
    std::vector<GestureAssignment> gestures;
    // "キーの割り当て"
    std::vector<KeyAssignment> keys;
    // "表示"
    bool double_buffer = true;
    // "アドレスバーサーチ"
    std::optional<std::size_t> search_engine;  // nullopt: "その他"
    std::string search_template;               // what the edit shows
    // "通信"
    std::string server_address;
    std::int32_t server_port = 18707;
    std::vector<std::string> private_area;
    bool share_position = true;
    std::string user_name;
    std::int32_t message_check_seconds = 20;
    bool live_sharing = true;
    bool share_local_pages = false;
    bool share_tls = false;
    std::string share_password;  // UTF-8, as typed; kept in the secret store, never in the file
    // The server this run shares with when the command line named one ("host:port",
    // Shift_JIS): shown, never stored. Empty when the stored server is the one in use.
    std::string command_line_server;

    // A search radio: an engine puts its template into the edit; "その他" keeps the text.
    void choose_search_engine(std::optional<std::size_t> engine);
    // A user-agent radio: the edit shows the engine's or Pelko's text; "その他" keeps it.
    void choose_agent(UserAgentChoice::Kind kind);
    // "追加" of the gesture page: false (show kNotValidMessage) for an empty gesture, a text
    // that is not made of arrows, or no function.
    bool add_gesture(const std::string& gesture, std::optional<TabFunction> function);
    // "追加" of the key page: false (show kNotValidMessage) for a key text that can never
    // match (empty, or a modifier without a key) or no function.
    bool add_key(const std::string& key, std::optional<TabFunction> function);
    // "追加" of the proxy page: the text as typed; an empty one adds nothing.
    void add_proxy(const std::string& server);

    // OK: copies every field of the dialog into the settings and rebuilds the gesture index.
    // The other fields (window, tabs, proxy mode) stay as they are.
    void apply(AppSettings& settings) const;
};

}  // namespace pelko
