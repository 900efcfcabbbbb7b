// LoadSettings: the settings file read element by element; unknown elements are skipped.
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "browser/settings/SettingText.h"
#include "browser/settings/SettingsFile.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/Integer.h"
#include "foundation/xml/XmlDocument.h"

namespace pelko {

namespace {

using tarn::XmlNode;

// A leading integer, 0 when there is none; values beyond the 32-bit range stop at its ends.
std::int32_t to_int(const std::string& text) {
    // value_or(0) turns a text with no leading integer, such as "" or "abc", into 0; clamp_to
    // bounds everything else to the 32-bit range.
    return static_cast<std::int32_t>(tarn::clamp_to(tarn::leading_integer(text).value_or(0),
                                                    std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
}

// Unsigned decimal; nullopt when the text does not start with a digit or leaves the range.
std::optional<std::uint32_t> to_unsigned(const std::string& text) {
    // The first non-blank character is checked separately so that a leading minus fails even for
    // zero: "-0" gives 0 from leading_integer but nullopt here.
    auto value = tarn::leading_integer(text);
    std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    if (!value || first == std::string::npos || text[first] == '-' || *value < 0 ||
        *value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// flag_of counts any nonzero integer as true, so "2" and "-1" are true and "yes" is false.
std::int32_t int_of(XmlNode n, const char* attribute = "value") { return to_int(n.attribute(attribute)); }
bool flag_of(XmlNode n, const char* attribute = "value") { return int_of(n, attribute) != 0; }
// Used only for texts the writer passes through its token escaping; the others are read raw with
// attribute().
std::string text_of(XmlNode n, const char* attribute = "value") {
    return UnescapeSettingText(n.attribute(attribute));
}

// An enumeration outside its values takes its default: the number indexes tables later on.
std::int32_t in_range(std::int32_t value, std::int32_t low, std::int32_t high, std::int32_t fallback) {
    // A fontsize of 7 checked against 0 to 4, for example, becomes the default font size, not 4.
    return value < low || value > high ? fallback : value;
}

ScreenRect rect_of(XmlNode n) {
    return {int_of(n, "left"), int_of(n, "top"), int_of(n, "right"), int_of(n, "bottom")};
}

void read_window(XmlNode group, AppSettings& s) {
    // A default-constructed record supplies the fallback for an out-of-range font size.
    const AppSettings defaults;
    struct BarField {
        const char* name;
        bool AppSettings::*field;
    };
    // Each bar flag is found by its element name through a pointer to member; names matched
    // neither above nor here are skipped.
    static constexpr BarField kBars[] = {
        {"toolbar", &AppSettings::tool_bar},    {"addrbar", &AppSettings::address_bar},
        {"linkbar", &AppSettings::link_bar},    {"drawbar", &AppSettings::draw_bar},
        {"statbar", &AppSettings::status_bar},  {"favobar", &AppSettings::favorites_bar},
        {"histbar", &AppSettings::history_bar}, {"memobar", &AppSettings::memo_bar},
    };
    for (XmlNode n = group.first_child(); n; n = n.next_sibling()) {
        if (n.name_is("width")) {
            s.page_width = int_of(n);
        } else if (n.name_is("rect")) {
            s.window_rect = rect_of(n);
        } else if (n.name_is("maximized")) {
            s.maximized = flag_of(n);
        } else if (n.name_is("fontsize")) {
            s.font_size = in_range(int_of(n), 0, 4, defaults.font_size);
        } else if (n.name_is("exprect")) {
            s.explorer_rect = rect_of(n);
        } else if (n.name_is("bandinfo")) {
            // Bands are appended to band_layout in file order; children other than band are
            // skipped.
            for (XmlNode band = n.first_child(); band; band = band.next_sibling()) {
                if (band.name_is("band"))
                    s.band_layout.push_back(
                        {text_of(band, "name"), int_of(band, "cx"), flag_of(band, "break")});
            }
        } else {
            for (const BarField& bar : kBars)
                if (n.name_is(bar.name)) s.*bar.field = flag_of(n);
        }
    }
}

void read_open_tabs(XmlNode group, AppSettings& s) {
    // Cleared first, so a lastopen group replaces the tabs in the record instead of adding to
    // them.
    s.open_tabs.clear();
    for (XmlNode site = group.first_child(); site; site = site.next_sibling()) {
        if (!site.name_is("site")) continue;
        // The site's value attribute is the address; the travel log starts empty and is filled
        // from the log children in order.
        TabSession tab{text_of(site), flag_of(site, "lock"), int_of(site, "reload"), {}};
        for (XmlNode log = site.first_child(); log; log = log.next_sibling()) {
            if (log.name_is("log")) tab.travel_log.push_back({text_of(log, "url"), text_of(log, "title")});
        }
        s.open_tabs.push_back(std::move(tab));
    }
}

void read_closed_tabs(XmlNode group, AppSettings& s) {
    s.closed_tabs.clear();
    for (XmlNode tab = group.first_child(); tab; tab = tab.next_sibling()) {
        if (tab.name_is("tab")) s.closed_tabs.push_back({text_of(tab, "title"), text_of(tab, "url")});
    }
}

// Serves both the private URLs and the proxy servers: the list becomes exactly the children named
// item, in order.
void read_text_list(XmlNode group, const char* item, std::vector<std::string>& list) {
    list.clear();
    for (XmlNode n = group.first_child(); n; n = n.next_sibling()) {
        if (n.name_is(item)) list.push_back(text_of(n));
    }
}

void read_option(XmlNode group, AppSettings& s, PasswordProtector& protector) {
    const AppSettings defaults;
    struct FlagField {
        const char* name;
        bool AppSettings::*field;
    };
    static constexpr FlagField kFlags[] = {
        {"doublebuffer", &AppSettings::double_buffer},
        {"favorder", &AppSettings::favorites_order},
        {"blockpopup", &AppSettings::block_popups},
        {"blockscripterror", &AppSettings::block_script_errors},
        {"openlast", &AppSettings::open_last},
        {"share_position", &AppSettings::share_position},
        {"live_sharing", &AppSettings::live_sharing},
        {"share_local_pages", &AppSettings::share_local_pages},
        {"share_tls", &AppSettings::share_tls},
        {"del_cookie", &AppSettings::clear_cookies_at_exit},
        {"del_hist", &AppSettings::clear_history_at_exit},
        {"del_temp", &AppSettings::clear_temporary_files_at_exit},
        {"del_tabhist", &AppSettings::clear_closed_tabs_at_exit},
    };
    for (XmlNode n = group.first_child(); n; n = n.next_sibling()) {
        if (n.name_is("searchstring")) {
            s.search_template = text_of(n);
        } else if (n.name_is("savefolder")) {
            s.memo_folder = text_of(n);
        } else if (n.name_is("securityflag")) {
            // A security flag that is not an unsigned 32-bit decimal leaves the stored flags as
            // they were.
            if (auto flags = to_unsigned(n.attribute("value"))) s.security_flags = *flags;
        } else if (n.name_is("server_addr")) {
            // Server address and user agent are read raw, matching the writer, which only
            // XML-escapes them.
            s.server_address = n.attribute("value");
        } else if (n.name_is("server_port")) {
            s.server_port = int_of(n);
        } else if (n.name_is("user_name")) {
            s.user_name = text_of(n);
        } else if (n.name_is("check_time")) {
            s.message_check_seconds = int_of(n);
        } else if (n.name_is("proxy_setting")) {
            s.proxy_mode = in_range(int_of(n), 0, 2, defaults.proxy_mode);
        } else if (n.name_is("proxy_index")) {
            s.proxy_index = int_of(n);
        } else if (n.name_is("proxy_login")) {
            s.proxy_login = text_of(n);
        } else if (n.name_is("proxy_pw")) {
            // The raw attribute goes to unprotect: protected hex opens with the key, and any other
            // text is returned as the password itself.
            s.proxy_password = protector.unprotect(n.attribute("value"));
        } else if (n.name_is("useragent")) {
            s.user_agent = n.attribute("value");
        } else {
            for (const FlagField& f : kFlags)
                if (n.name_is(f.name)) s.*f.field = flag_of(n);
        }
    }
}

void read_mouse(XmlNode group, AppSettings& s) {
    // Gestures are appended to the list that LoadSettings cleared before reading.
    for (XmlNode n = group.first_child(); n; n = n.next_sibling()) {
        if (n.name_is("command_lr"))
            s.rocker_left_right = int_of(n, "func");
        else if (n.name_is("command_rl"))
            s.rocker_right_left = int_of(n, "func");
        else if (n.name_is("command"))
            s.gestures.push_back({n.attribute("gesture"), int_of(n, "func")});
    }
}

void read_keys(XmlNode group, AppSettings& s) {
    for (XmlNode n = group.first_child(); n; n = n.next_sibling()) {
        // Key assignments are appended in file order, with the key text taken raw.
        if (n.name_is("command")) s.key_assignments.push_back({n.attribute("key"), int_of(n, "func")});
    }
}

}  // namespace

bool LoadSettings(const std::string& path, AppSettings& settings, PasswordProtector& protector) {
    // Cleared before loading so that the gesture list ends up as either the file's commands or the
    // built-in set, with no older entries mixed in.
    settings.gestures.clear();
    // Set even when the mouse group holds no commands, so an empty group leaves an empty gesture
    // list rather than the built-in one.
    bool mouse_read = false;
    tarn::XmlDocument document;
    bool loaded = document.load(path);
    if (!loaded) {
        tarn::dlog() << "Failed to Load Setting\n";
    } else {
        // Groups are matched by name, so their order in the file does not matter.
        for (XmlNode n = document.root().first_child(); n; n = n.next_sibling()) {
            if (n.name_is("window")) {
                read_window(n, settings);
            } else if (n.name_is("lastopen")) {
                read_open_tabs(n, settings);
            } else if (n.name_is("lastclose")) {
                read_closed_tabs(n, settings);
            } else if (n.name_is("private")) {
                read_text_list(n, "url", settings.private_area);
            } else if (n.name_is("proxy")) {
                read_text_list(n, "server", settings.proxy_list);
            } else if (n.name_is("option")) {
                read_option(n, settings, protector);
            } else if (n.name_is("mouse")) {
                read_mouse(n, settings);
                mouse_read = true;
            } else if (n.name_is("key")) {
                read_keys(n, settings);
            }
        }
    }
    if (!mouse_read) settings.gestures = AppSettings::built_in_gestures();
    // The index is rebuilt once the list is final, on a failed load as well.
    settings.rebuild_gesture_index();
    return loaded;
}

}  // namespace pelko
