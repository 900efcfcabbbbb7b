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

// Every element line is fixed text; values go in only through these helpers, so that no
// value can break the markup.
std::string num(std::int32_t v) { return std::to_string(v); }
// The unsigned overload keeps security flags in unsigned form, e.g. 4294967295 rather than -1.
std::string num(std::uint32_t v) { return std::to_string(v); }
// "1" and "0" read back through flag_of as true and false.
std::string flag(bool v) { return v ? "1" : "0"; }
// A text the file keeps in its own token escaping (tokens, then XML for tab and line ends).
std::string tokens(std::string_view s) { return tarn::xml_escape_attribute(EscapeSettingText(s)); }
// A text the file keeps as it is, XML-escaped.
std::string verbatim(std::string_view s) { return tarn::xml_escape_attribute(s); }

// "<open>value="<value>"/>" and CR LF; `open` holds the indent, the name and its blanks.
void value_line(std::string& out, std::string_view open, const std::string& value) {
    // With open "\t\t<width " and value "800" this appends two tabs, <width value="800"/> and CR
    // LF.
    out.append(open).append("value=\"").append(value).append("\"/>\r\n");
}

// The four sides are written under the attribute names rect_of reads.
void rect_line(std::string& out, std::string_view open, const ScreenRect& r) {
    out.append(open);
    out += "left=\"" + num(r.left) + "\" top=\"" + num(r.top) + "\" right=\"" + num(r.right) +
           "\" bottom=\"" + num(r.bottom) + "\"/>\r\n";
}

void write_window(std::string& out, const AppSettings& s) {
    // Elements go out in one fixed order; the reader matches by name, so the order is not needed
    // to read them back.
    out += "\t<window>\r\n";
    value_line(out, "\t\t<width ", num(s.page_width));
    rect_line(out, "\t\t<rect ", s.window_rect);
    value_line(out, "\t\t<maximized ", flag(s.maximized));
    value_line(out, "\t\t<fontsize  ", num(s.font_size));
    value_line(out, "\t\t<toolbar ", flag(s.tool_bar));
    value_line(out, "\t\t<addrbar ", flag(s.address_bar));
    value_line(out, "\t\t<linkbar ", flag(s.link_bar));
    value_line(out, "\t\t<drawbar ", flag(s.draw_bar));
    value_line(out, "\t\t<statbar ", flag(s.status_bar));
    value_line(out, "\t\t<favobar ", flag(s.favorites_bar));
    value_line(out, "\t\t<histbar ", flag(s.history_bar));
    value_line(out, "\t\t<memobar ", flag(s.memo_bar));
    rect_line(out, "\t\t<exprect ", s.explorer_rect);
    out += "\t\t<bandinfo>\r\n";
    for (const BandInfo& band : s.band_layout) {
        // Band names are token-escaped because the reader unescapes them with text_of; cx and
        // break are plain numbers.
        out += "\t\t\t<band name=\"" + tokens(band.name) + "\" cx=\"" + num(band.cx) + "\" break=\"" +
               flag(band.line_break) + "\" />\r\n";
    }
    out += "\t\t</bandinfo>\r\n";
    out += "\t</window>\r\n";
}

void write_restore(std::string& out, const AppSettings& s) {
    out += "\t<lastopen>\r\n";
    for (const TabSession& tab : s.open_tabs) {
        // The address goes in the value attribute, which read_open_tabs reads as the address.
        out += "\t\t<site value=\"" + tokens(tab.address) + "\" lock=\"" + flag(tab.navigation_lock) +
               "\" reload=\"" + num(tab.reload_seconds) + "\">\r\n";
        // With clear_history_at_exit set, each tab is still written, but with no log children, so
        // it comes back without back history.
        if (!s.clear_history_at_exit) {
            for (const TravelLogEntry& entry : tab.travel_log)
                out += "\t\t\t<log url=\"" + tokens(entry.url) + "\" title=\"" + tokens(entry.title) +
                       "\" />\r\n";
        }
        out += "\t\t</site>\r\n";
    }
    out += "\t</lastopen>\r\n";

    // With clear_closed_tabs_at_exit set, the whole lastclose group is left out, and the next load
    // then leaves closed_tabs as it is.
    if (!s.clear_closed_tabs_at_exit) {
        out += "\t<lastclose>\r\n";
        for (const ClosedTabEntry& tab : s.closed_tabs)
            out += "\t\t<tab title=\"" + tokens(tab.title) + "\" url=\"" + tokens(tab.url) + "\"/>\r\n";
        out += "\t</lastclose>\r\n";
    }

    out += "\t<private>\r\n";
    // Private URLs and proxy servers are written as value lines, which read_text_list reads back.
    for (const std::string& url : s.private_area) value_line(out, "\t\t<url ", tokens(url));
    out += "\t</private>\r\n";

    out += "\t<proxy>\r\n";
    for (const std::string& server : s.proxy_list) value_line(out, "\t\t<server ", tokens(server));
    out += "\t</proxy>\r\n";
}

void write_option(std::string& out, const AppSettings& s, PasswordProtector& protector) {
    out += "\t<option>\r\n";
    value_line(out, "\t\t<searchstring ", tokens(s.search_template));
    value_line(out, "\t\t<savefolder   ", tokens(s.memo_folder));
    value_line(out, "\t\t<doublebuffer ", flag(s.double_buffer));
    value_line(out, "\t\t<securityflag ", num(s.security_flags));
    value_line(out, "\t\t<favorder ", flag(s.favorites_order));
    value_line(out, "\t\t<blockpopup   ", flag(s.block_popups));
    value_line(out, "\t\t<blockscripterror   ", flag(s.block_script_errors));
    value_line(out, "\t\t<openlast     ", flag(s.open_last));
    // Server address and user agent are only XML-escaped, matching the raw read of these two in
    // read_option.
    value_line(out, "\t\t<server_addr  ", verbatim(s.server_address));
    value_line(out, "\t\t<server_port  ", num(s.server_port));
    value_line(out, "\t\t<share_position  ", flag(s.share_position));
    value_line(out, "\t\t<user_name  ", tokens(s.user_name));
    value_line(out, "\t\t<check_time ", num(s.message_check_seconds));
    value_line(out, "\t\t<live_sharing ", flag(s.live_sharing));
    value_line(out, "\t\t<share_local_pages ", flag(s.share_local_pages));
    value_line(out, "\t\t<share_tls ", flag(s.share_tls));
    value_line(out, "\t\t<del_cookie ", flag(s.clear_cookies_at_exit));
    value_line(out, "\t\t<del_hist ", flag(s.clear_history_at_exit));
    value_line(out, "\t\t<del_temp ", flag(s.clear_temporary_files_at_exit));
    value_line(out, "\t\t<del_tabhist ", flag(s.clear_closed_tabs_at_exit));
    value_line(out, "\t\t<proxy_setting ", num(s.proxy_mode));
    value_line(out, "\t\t<proxy_index ", num(s.proxy_index));
    value_line(out, "\t\t<proxy_login ", tokens(s.proxy_login));
    // protect gives an empty text for an empty password or when no key can be had; unprotect then
    // reads that empty value back as an empty password, since it is not hex data.
    value_line(out, "\t\t<proxy_pw ", protector.protect(s.proxy_password));  // hexadecimal digits only
    value_line(out, "\t\t<useragent ", verbatim(s.user_agent));
    out += "\t</option>\r\n";
}

void write_mouse_and_keys(std::string& out, const AppSettings& s) {
    out += "\t<mouse>\r\n";
    // These two lines end in LF alone, as they always have in this file.
    out += "\t\t<command_lr func=\"" + num(s.rocker_left_right) + "\"/>\n";
    out += "\t\t<command_rl func=\"" + num(s.rocker_right_left) + "\"/>\n";
    for (const GestureAssignment& g : s.gestures)
        out += "\t\t<command gesture=\"" + verbatim(g.gesture) + "\" func=\"" + num(g.function) + "\"/>\r\n";
    out += "\t</mouse>\r\n";
    out += "\t<key>\r\n";
    for (const KeyAssignment& k : s.key_assignments)
        out += "\t\t<command key=\"" + verbatim(k.key) + "\" func=\"" + num(k.function) + "\"/>\r\n";
    out += "\t</key>\r\n";
}

}  // namespace

bool SaveSettings(const std::string& path, const AppSettings& settings, PasswordProtector& protector) {
    // The whole document is built in memory first, so the file is opened only once every value is
    // in place.
    std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<pelko>\r\n";
    write_window(text, settings);
    write_restore(text, settings);
    write_option(text, settings, protector);
    write_mouse_and_keys(text, settings);
    text += "</pelko>\r\n";
    try {
        // Private: it holds the user's open pages and history.
        tarn::AtomicFileStream file(path, 0600);
        file.set_output_text_mode(true);
        file << text;
        // A commit that returns false and a thrown IOException both end in the log line and false
        // below.
        if (file.commit()) return true;
    } catch (const tarn::IOException&) {
    }
    tarn::dlog() << "Failed to Save Setting\n";
    return false;
}

}  // namespace pelko
