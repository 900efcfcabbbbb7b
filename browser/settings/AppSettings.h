#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/settings/GestureIndex.h"
#include "browser/settings/SettingEntries.h"
#include "browser/settings/TabSession.h"

namespace pelko {

// The browser's persistent preferences, window layout and tabs to restore. Owned by the
// application object and used on the user-interface thread only; other parts read and
// write the fields directly. A default-constructed record holds the built-in defaults.
// Texts are Shift_JIS. Values come from a file the user can edit: consumers check ranges
// (positions, function ids, ports) where they use them.
struct AppSettings {
    // Bits of `security_flags` (the download-control flags of the page view).
    static constexpr std::uint32_t kDownloadImages = 0x10;
    static constexpr std::uint32_t kPlayVideos = 0x20;
    static constexpr std::uint32_t kPlaySounds = 0x40;
    static constexpr std::uint32_t kNoScripts = 0x80;
    static constexpr std::uint32_t kNoJava = 0x100;
    static constexpr std::uint32_t kNoRunActiveX = 0x200;
    static constexpr std::uint32_t kNoDownloadActiveX = 0x400;
    static constexpr std::uint32_t kSilent = 0x40000000;

    // Window group.
    std::int32_t page_width = 900;  // of a new memo package when no tab is open
    ScreenRect window_rect{50, 50, 1000, 800};
    bool maximized = false;
    std::int32_t font_size = 2;  // 0 smallest .. 4 largest
    bool tool_bar = true;
    bool address_bar = true;
    bool link_bar = true;
    bool draw_bar = true;
    bool status_bar = true;
    bool favorites_bar = true;
    bool history_bar = false;
    bool memo_bar = false;
    ScreenRect explorer_rect{0, 0, 200, 200};
    BandLayout band_layout;

    // Restore group.
    std::vector<TabSession> open_tabs;
    std::vector<ClosedTabEntry> closed_tabs;
    std::vector<std::string> private_area;  // page addresses whose memos are never shared
    std::vector<std::string> proxy_list;    // "host:port"

    // Option group. Empty search template, memo folder and user name get their start-up
    // defaults from the application after loading.
    std::string search_template;
    std::string memo_folder;
    bool double_buffer = true;
    std::uint32_t security_flags = kDownloadImages | kPlayVideos | kPlaySounds;  // 112
    bool favorites_order = true;
    bool block_popups = false;
    bool block_script_errors = true;
    bool open_last = true;
    std::string server_address;
    std::int32_t server_port = 18707;
    bool share_position = true;
    std::string user_name;
    std::int32_t message_check_seconds = 20;
    // Hear of a teammate's change of an open page, and of a message, at once (a notice
    // connection to the server); off: the page is asked about when it loads, messages polled.
    bool live_sharing = true;
    // Pages with no place on the network (file:, about:, data:, blob:, the start page) are
    // private unless the user shares them: their addresses name the user's own folders.
    bool share_local_pages = false;
    // Talk to the share server over TLS (its certificate checked, see share::ServerTrust).
    bool share_tls = false;
    // The password of the user's account on the share server: kept in the desktop's secret
    // store (SharePasswordStore), never in pelkosetting.xml; in memory while Pelko runs.
    std::string share_password;
    bool clear_cookies_at_exit = false;
    bool clear_history_at_exit = false;  // also stops saving each tab's back history
    bool clear_temporary_files_at_exit = false;
    bool clear_closed_tabs_at_exit = false;  // also stops saving the closed-tab list
    std::int32_t proxy_mode = 0;             // 0 system settings, 1 direct, 2 proxy_list[proxy_index]
    std::int32_t proxy_index = 0;
    std::string proxy_login;
    std::string proxy_password;  // plain in memory only; the file holds it protected
    std::string user_agent;      // empty: the engine's own agent text

    // Mouse and key group.
    std::int32_t rocker_left_right = 2;
    std::int32_t rocker_right_left = 1;
    std::vector<GestureAssignment> gestures = built_in_gestures();
    std::vector<KeyAssignment> key_assignments;

    // Derived from `gestures`, never written: rebuild after changing the list.
    GestureIndex gesture_index = index_of(gestures);

    // The six gestures installed when the settings file has no mouse group.
    static std::vector<GestureAssignment> built_in_gestures();

    void rebuild_gesture_index() { gesture_index.rebuild(gestures); }

    bool operator==(const AppSettings&) const = default;

private:
    static GestureIndex index_of(const std::vector<GestureAssignment>& list);
};

}  // namespace pelko
