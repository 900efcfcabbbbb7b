// SaveSettings: the settings file written line by line in its fixed form.
#include <string>
#include <string_view>

#include "browser/settings/SettingText.h"
#include "browser/settings/SettingsFile.h"
#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/xml/XmlText.h"

namespace pelko {

namespace {

constexpr const char kEnd[] = "\r\n";

// Builds the file text. Every element line is fixed text; values go in through one of the
// quoting helpers, so that no value can break the markup.
class Lines {
public:
    std::string text;

    Lines& put(std::string_view s) {
        text.append(s);
        return *this;
    }
    Lines& num(std::int32_t v) { return put(std::to_string(v)); }
    Lines& num(std::uint32_t v) { return put(std::to_string(v)); }
    Lines& flag(bool v) { return put(v ? "1" : "0"); }
    // A text the file keeps in its own token escaping (tokens, then XML for line ends).
    Lines& tokens(std::string_view s) { return put(tarn::xml_escape_attribute(EscapeSettingText(s))); }
    // A text the file keeps as it is, XML-escaped.
    Lines& verbatim(std::string_view s) { return put(tarn::xml_escape_attribute(s)); }

    Lines& value_line(std::string_view open, std::int32_t v) {
        return put(open).put("value=\"").num(v).put("\"/>").put(kEnd);
    }
    Lines& value_line(std::string_view open, bool v) {
        return put(open).put("value=\"").flag(v).put("\"/>").put(kEnd);
    }
    Lines& rect_line(std::string_view open, const ScreenRect& r) {
        return put(open).put("left=\"").num(r.left).put("\" top=\"").num(r.top).put("\" right=\"").num(r.right)
            .put("\" bottom=\"").num(r.bottom).put("\"/>").put(kEnd);
    }
};

void write_window(Lines& out, const AppSettings& s) {
    out.put("\t<window>").put(kEnd);
    out.value_line("\t\t<width ", s.page_width);
    out.rect_line("\t\t<rect ", s.window_rect);
    out.value_line("\t\t<maximized ", s.maximized);
    out.value_line("\t\t<fontsize  ", s.font_size);
    out.value_line("\t\t<toolbar ", s.tool_bar);
    out.value_line("\t\t<addrbar ", s.address_bar);
    out.value_line("\t\t<linkbar ", s.link_bar);
    out.value_line("\t\t<drawbar ", s.draw_bar);
    out.value_line("\t\t<statbar ", s.status_bar);
    out.value_line("\t\t<favobar ", s.favorites_bar);
    out.value_line("\t\t<histbar ", s.history_bar);
    out.value_line("\t\t<memobar ", s.memo_bar);
    out.rect_line("\t\t<exprect ", s.explorer_rect);
    out.put("\t\t<bandinfo>").put(kEnd);
    for (const BandInfo& band : s.band_layout) {
        out.put("\t\t\t<band name=\"").tokens(band.name).put("\" cx=\"").num(band.cx).put("\" break=\"")
            .flag(band.line_break).put("\" />").put(kEnd);
    }
    out.put("\t\t</bandinfo>").put(kEnd);
    out.put("\t</window>").put(kEnd);
}

void write_restore(Lines& out, const AppSettings& s) {
    out.put("\t<lastopen>").put(kEnd);
    for (const TabSession& tab : s.open_tabs) {
        out.put("\t\t<site value=\"").tokens(tab.address).put("\" lock=\"").flag(tab.navigation_lock)
            .put("\" reload=\"").num(tab.reload_seconds).put("\">").put(kEnd);
        if (!s.clear_history_at_exit) {
            for (const TravelLogEntry& entry : tab.travel_log) {
                out.put("\t\t\t<log url=\"").tokens(entry.url).put("\" title=\"").tokens(entry.title)
                    .put("\" />").put(kEnd);
            }
        }
        out.put("\t\t</site>").put(kEnd);
    }
    out.put("\t</lastopen>").put(kEnd);

    if (!s.clear_closed_tabs_at_exit) {
        out.put("\t<lastclose>").put(kEnd);
        for (const ClosedTabEntry& tab : s.closed_tabs)
            out.put("\t\t<tab title=\"").tokens(tab.title).put("\" url=\"").tokens(tab.url).put("\"/>").put(kEnd);
        out.put("\t</lastclose>").put(kEnd);
    }

    out.put("\t<private>").put(kEnd);
    for (const std::string& url : s.private_area) out.put("\t\t<url value=\"").tokens(url).put("\"/>").put(kEnd);
    out.put("\t</private>").put(kEnd);

    out.put("\t<proxy>").put(kEnd);
    for (const std::string& server : s.proxy_list)
        out.put("\t\t<server value=\"").tokens(server).put("\"/>").put(kEnd);
    out.put("\t</proxy>").put(kEnd);
}

void write_option(Lines& out, const AppSettings& s, PasswordProtector& protector) {
    auto text_line = [&out](std::string_view open, std::string_view escaped) {
        out.put(open).put("value=\"").put(escaped).put("\"/>").put(kEnd);
    };
    out.put("\t<option>").put(kEnd);
    text_line("\t\t<searchstring ", tarn::xml_escape_attribute(EscapeSettingText(s.search_template)));
    text_line("\t\t<savefolder   ", tarn::xml_escape_attribute(EscapeSettingText(s.memo_folder)));
    out.value_line("\t\t<doublebuffer ", s.double_buffer);
    out.put("\t\t<securityflag value=\"").num(s.security_flags).put("\"/>").put(kEnd);
    out.value_line("\t\t<favorder ", s.favorites_order);
    out.value_line("\t\t<blockpopup   ", s.block_popups);
    out.value_line("\t\t<blockscripterror   ", s.block_script_errors);
    out.value_line("\t\t<openlast     ", s.open_last);
    text_line("\t\t<server_addr  ", tarn::xml_escape_attribute(s.server_address));
    out.value_line("\t\t<server_port  ", s.server_port);
    out.value_line("\t\t<share_position  ", s.share_position);
    text_line("\t\t<user_name  ", tarn::xml_escape_attribute(EscapeSettingText(s.user_name)));
    out.value_line("\t\t<check_time ", s.message_check_seconds);
    out.value_line("\t\t<del_cookie ", s.clear_cookies_at_exit);
    out.value_line("\t\t<del_hist ", s.clear_history_at_exit);
    out.value_line("\t\t<del_temp ", s.clear_temporary_files_at_exit);
    out.value_line("\t\t<del_tabhist ", s.clear_closed_tabs_at_exit);
    out.value_line("\t\t<proxy_setting ", s.proxy_mode);
    out.value_line("\t\t<proxy_index ", s.proxy_index);
    text_line("\t\t<proxy_login ", tarn::xml_escape_attribute(EscapeSettingText(s.proxy_login)));
    text_line("\t\t<proxy_pw ", protector.protect(s.proxy_password));  // hexadecimal digits only
    text_line("\t\t<useragent ", tarn::xml_escape_attribute(s.user_agent));
    out.put("\t</option>").put(kEnd);
}

void write_mouse_and_keys(Lines& out, const AppSettings& s) {
    out.put("\t<mouse>").put(kEnd);
    // These two lines end in LF alone, as the file always had them.
    out.put("\t\t<command_lr func=\"").num(s.rocker_left_right).put("\"/>\n");
    out.put("\t\t<command_rl func=\"").num(s.rocker_right_left).put("\"/>\n");
    for (const GestureAssignment& g : s.gestures) {
        out.put("\t\t<command gesture=\"").verbatim(g.gesture).put("\" func=\"").num(g.function).put("\"/>")
            .put(kEnd);
    }
    out.put("\t</mouse>").put(kEnd);
    out.put("\t<key>").put(kEnd);
    for (const KeyAssignment& k : s.key_assignments)
        out.put("\t\t<command key=\"").verbatim(k.key).put("\" func=\"").num(k.function).put("\"/>").put(kEnd);
    out.put("\t</key>").put(kEnd);
}

}  // namespace

bool SaveSettings(const std::string& path, const AppSettings& settings, PasswordProtector& protector) {
    Lines out;
    out.put("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>").put(kEnd);
    out.put("<pelko>").put(kEnd);
    write_window(out, settings);
    write_restore(out, settings);
    write_option(out, settings, protector);
    write_mouse_and_keys(out, settings);
    out.put("</pelko>").put(kEnd);
    try {
        // Private: it holds the user's open pages and history.
        tarn::AtomicFileStream file(path, 0600);
        file.set_output_text_mode(true);
        file << out.text;
        if (file.commit()) return true;
    } catch (const tarn::IOException&) {
    }
    tarn::dlog() << "Failed to Save Setting\n";
    return false;
}

}  // namespace pelko
