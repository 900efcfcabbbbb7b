/*
 * Holds the dialog's working copy of the settings. The constructor turns the stored agent text,
 * security mask and search template into radio and check-box choices. The choose and add methods
 * follow the controls and refuse malformed gestures, keys and empty proxies. apply writes the copy
 * back.
 */
#include "browser/prefs/SettingsDraft.h"

#include "browser/input/KeyAssignmentMatcher.h"
#include "browser/input/KeyNames.h"
#include "browser/prefs/SearchEngines.h"
#include "browser/settings/GestureArrows.h"

namespace pelko {

namespace {

// A gesture is a whole number of two-byte arrows; an empty or odd-length text fails before any
// pair is read, so each two-byte view stays inside the text.
bool is_arrow_text(const std::string& text) {
    if (text.empty() || text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::string_view pair(text.data() + i, 2);
        if (pair != kArrowUp && pair != kArrowDown && pair != kArrowLeft && pair != kArrowRight) return false;
    }
    return true;
}

// Accepts one token, or two whose first is CTRL, SHIFT or ALT; in both cases the last token must
// have a key code (KeyCodeOfName not -1), so a lone modifier or a three-token text is refused.
bool can_match(const std::string& key) {
    const std::vector<std::string_view> tokens = KeyAssignmentMatcher::tokens_of(key);
    if (tokens.empty() || tokens.size() > 2) return false;
    if (tokens.size() == 2 && tokens[0] != "CTRL" && tokens[0] != "SHIFT" && tokens[0] != "ALT") return false;
    return KeyCodeOfName(tokens.back()) != -1;
}

}  // namespace

// Members are initialised in declaration order, so agents exists before agent_kind and agent_text
// read it; search_engine is nullopt when the stored template matches no built-in one, and
// command_line_server starts empty.
SettingsDraft::SettingsDraft(const AppSettings& s, std::string engine_agent)
    : memo_folder(s.memo_folder),
      agents(std::move(engine_agent)),
      agent_kind(agents.kind_of(s.user_agent)),
      agent_text(agents.text_of(agent_kind, s.user_agent)),
      security(SecurityChoices::from_flags(s.security_flags)),
      block_popups(s.block_popups),
      block_script_errors(s.block_script_errors),
      favorites_order(s.favorites_order),
      open_last(s.open_last),
      proxy_list(s.proxy_list),
      proxy_login(s.proxy_login),
      proxy_password(s.proxy_password),
      clear_cookies(s.clear_cookies_at_exit),
      clear_history(s.clear_history_at_exit),
      clear_temporary_files(s.clear_temporary_files_at_exit),
      clear_closed_tabs(s.clear_closed_tabs_at_exit),
      rocker_left_right(s.rocker_left_right),
      rocker_right_left(s.rocker_right_left),
      gestures(s.gestures),
      keys(s.key_assignments),
      double_buffer(s.double_buffer),
      search_engine(search_engine_of(s.search_template)),
      search_template(s.search_template),
      server_address(s.server_address),
      server_port(s.server_port),
      private_area(s.private_area),
      share_position(s.share_position),
      user_name(s.user_name),
      message_check_seconds(s.message_check_seconds),
      live_sharing(s.live_sharing),
      share_local_pages(s.share_local_pages),
      share_tls(s.share_tls),
      share_password(s.share_password) {}

void SettingsDraft::choose_search_engine(std::optional<std::size_t> engine) {
    // An index past the table counts as the other choice: with kSearchEngineCount passed, the
    // selection becomes nullopt and the template edit keeps its text.
    if (engine && *engine >= kSearchEngineCount) engine.reset();
    search_engine = engine;
    if (engine) search_template = std::string(pelko::search_engine(*engine).search_template);
}

void SettingsDraft::choose_agent(UserAgentChoice::Kind kind) {
    agent_kind = kind;
    // Engine and Pelko reset the edit to their fixed text; Other leaves agent_text as it is, so
    // the typed or stored text remains.
    if (kind != UserAgentChoice::Kind::Other) agent_text = agents.text_of(kind, {});
}

bool SettingsDraft::add_gesture(const std::string& gesture, std::optional<TabFunction> function) {
    if (!is_arrow_text(gesture) || !function) return false;
    // Stored by numeric id, the form the settings keep; a repeated gesture is appended, but the
    // index rebuilt in apply maps a text to its first entry, so the later one never fires.
    gestures.push_back({gesture, static_cast<std::int32_t>(*function)});
    return true;
}

bool SettingsDraft::add_key(const std::string& key, std::optional<TabFunction> function) {
    if (!can_match(key) || !function) return false;
    // Appended as is; an existing assignment of the same key is not looked for.
    keys.push_back({key, static_cast<std::int32_t>(*function)});
    return true;
}

void SettingsDraft::add_proxy(const std::string& server) {
    if (!server.empty()) proxy_list.push_back(server);
}

// command_line_server and the agents helper are not written back.
void SettingsDraft::apply(AppSettings& s) const {
    s.memo_folder = memo_folder;
    // Engine stores empty text, as does Other when the edit equals the engine's text, so the
    // setting keeps following the engine.
    s.user_agent = agents.stored_for(agent_kind, agent_text);
    s.security_flags = security.to_flags();
    s.block_popups = block_popups;
    s.block_script_errors = block_script_errors;
    s.favorites_order = favorites_order;
    s.open_last = open_last;
    s.double_buffer = double_buffer;
    s.search_template = search_template;
    s.private_area = private_area;
    s.server_address = server_address;
    s.server_port = server_port;
    s.share_position = share_position;
    s.user_name = user_name;
    s.message_check_seconds = message_check_seconds;
    s.live_sharing = live_sharing;
    s.share_local_pages = share_local_pages;
    s.share_tls = share_tls;
    s.share_password = share_password;
    s.gestures = gestures;
    s.rocker_left_right = rocker_left_right;
    s.rocker_right_left = rocker_right_left;
    s.clear_cookies_at_exit = clear_cookies;
    s.clear_history_at_exit = clear_history;
    s.clear_temporary_files_at_exit = clear_temporary_files;
    s.clear_closed_tabs_at_exit = clear_closed_tabs;
    s.proxy_list = proxy_list;
    s.proxy_login = proxy_login;
    s.proxy_password = proxy_password;
    s.key_assignments = keys;
    // Must follow the copy of gestures, since the index is derived from s.gestures.
    s.rebuild_gesture_index();
}

}  // namespace pelko
