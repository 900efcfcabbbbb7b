/*
 * Saves settings, reads them back and compares them to show that every field survives the file.
 * everything_changed moves each field away from its default and puts characters that tokens or XML
 * quoting must handle into strings, so one equality covers the whole record. Each save and load
 * uses its own protector over the same key file, as separate runs would. Other tests pin exact
 * written lines. They also show that a plain proxy password in the file is read and then written
 * protected, and that element order, spacing, comments and unknown elements do not change what is
 * read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/settings/KeyFileStore.h"
#include "browser/settings/SettingsFile.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/xml/XmlDocument.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::write_file_bytes;

namespace {

// Every character either escaping touches, a percent sign, line ends and Shift_JIS.
const std::string kAwkward = "a&b<c>d\"e'f g-h_i.j%k%SP\tl\r\nm \x83\x5F\x95\x5C";
// "山田 太郎" with "ダ" (second byte 0x5F) and "表" (second byte 0x5C).
const std::string kJapaneseName = "\x8E\x52\x93\x63 \x91\xBE\x98\x59\x83\x5F\x95\x5C";

// Each field differs from its default, so any field that is not written or not read shows up as a
// mismatch in the round trip.
AppSettings everything_changed() {
    AppSettings s;
    s.page_width = 1024;
    // A negative left edge checks that signed values survive being written and read.
    s.window_rect = {-10, 20, 1600, 1200};
    s.maximized = true;
    s.font_size = 4;
    s.tool_bar = false;
    s.address_bar = false;
    s.link_bar = false;
    s.draw_bar = false;
    s.status_bar = false;
    s.favorites_bar = false;
    s.history_bar = true;
    s.memo_bar = true;
    s.explorer_rect = {1, 2, 3, 4};
    s.band_layout = {{"Native:AddressBar", 500, true}, {kAwkward, 120, false}};
    s.open_tabs = {
        {"http://example.com/a_b-c.html?x=1&y=2",
         true,
         60,
         {{"http://example.com/", "Say \"hi\" & 'bye' <now>"}, {kAwkward, kJapaneseName}}},
        {"about:blank", false, 0, {}},
    };
    s.closed_tabs = {{"Tom & Jerry's \"Show\"  two  blanks", "http://t.example/?a=1&b=2"},
                     {kAwkward, kAwkward}};
    s.private_area = {"http://private.example/", kAwkward};
    s.proxy_list = {"proxy.example:8080", "10.0.0.1:3128"};
    s.search_template = "http://search.example/?q=";
    s.memo_folder = "/home/u/.local/share/Pelko/memo_1";
    s.double_buffer = false;
    s.security_flags = 0x400007F0;
    s.favorites_order = false;
    s.block_popups = true;
    s.block_script_errors = false;
    s.open_last = false;
    s.server_address = "share&\"host\"<x>";
    s.server_port = 28707;
    s.share_position = false;
    s.user_name = kJapaneseName;
    s.message_check_seconds = 45;
    s.live_sharing = false;
    s.share_local_pages = true;
    s.share_tls = true;
    s.clear_cookies_at_exit = true;
    s.clear_temporary_files_at_exit = true;
    s.proxy_mode = 2;
    s.proxy_index = 1;
    // A backslash in the login must pass through tokens and XML quoting unchanged.
    s.proxy_login = "dom\\user.name";
    // The word "secret" in the proxy password is what the file and log searches below look for.
    s.proxy_password = "pw \"&<>' secret";
    s.user_agent = "Pelko/1.0 (X11; Linux) \"quoted\" & more";
    s.rocker_left_right = 12;
    s.rocker_right_left = 13;
    s.gestures = {{"\x81\xAA", 4}, {"a\"&<b>", 6}, {"\x81\xA8\x81\xAB\x81\xA8", 13}};
    s.key_assignments = {{"CTRL + F5", 4}, {"SHIFT + '", 1}, {"&\"<>", 2}};
    // The gestures were replaced after construction, so the index is rebuilt to match them, as a
    // loaded record's index would be.
    s.rebuild_gesture_index();
    return s;
}

class SettingsRoundTrip : public ::testing::Test {
protected:
    SettingsRoundTrip() {
        tarn::dlog().set_capture([this](const std::string& line) { log += line; });
    }
    ~SettingsRoundTrip() override { tarn::dlog().set_capture({}); }

    // Every call makes a new protector over the same key file, which stands in for a fresh run of
    // the program.
    PasswordProtector protector() {
        return PasswordProtector(std::make_unique<KeyFileStore>(dir.file(KeyFileStore::kFileName)));
    }

    TempDir dir;
    std::string path = dir.file(kSettingsFileName);
    std::string log;
};

}  // namespace

TEST_F(SettingsRoundTrip, TheSharePasswordNeverGoesIntoTheFile) {
    AppSettings saved;
    saved.share_tls = true;
    // The share password is set alongside share_tls, so both checks below exercise the same save.
    saved.share_password = "hunter2-share";
    PasswordProtector saving = protector();
    ASSERT_TRUE(SaveSettings(path, saved, saving));
    const std::string file = testing_support::read_file_bytes(path);
    EXPECT_EQ(file.find("hunter2"), std::string::npos);
    EXPECT_NE(file.find("<share_tls value=\"1\"/>"), std::string::npos) << file;
    AppSettings loaded;
    PasswordProtector loading = protector();
    ASSERT_TRUE(LoadSettings(path, loaded, loading));
    EXPECT_TRUE(loaded.share_tls);
    // The password is not kept in the file, so a fresh load leaves the field empty even though
    // share_tls came back.
    EXPECT_TRUE(loaded.share_password.empty()) << "it lives in the desktop's secret store";
}

TEST_F(SettingsRoundTrip, EveryValueComesBackAndTheFileStaysWellFormed) {
    const AppSettings saved = everything_changed();
    PasswordProtector saving = protector();
    ASSERT_TRUE(SaveSettings(path, saved, saving));

    tarn::XmlDocument doc;
    // The written file must first parse with the project's own XML reader, before the settings
    // loader reads it.
    ASSERT_TRUE(doc.load(path)) << doc.error_text();

    AppSettings loaded;
    PasswordProtector loading = protector();  // as in a new run
    ASSERT_TRUE(LoadSettings(path, loaded, loading));
    // A single comparison covers all fields. The comparisons that follow only narrow down which
    // group failed.
    EXPECT_TRUE(loaded == saved);
    // Field groups one by one, so a failure says where.
    EXPECT_EQ(loaded.band_layout, saved.band_layout);
    EXPECT_EQ(loaded.open_tabs, saved.open_tabs);
    EXPECT_EQ(loaded.closed_tabs, saved.closed_tabs);
    EXPECT_EQ(loaded.private_area, saved.private_area);
    EXPECT_EQ(loaded.user_name, kJapaneseName);
    EXPECT_EQ(loaded.server_address, saved.server_address);
    EXPECT_EQ(loaded.proxy_password, saved.proxy_password);
    EXPECT_EQ(loaded.user_agent, saved.user_agent);
    EXPECT_EQ(loaded.gestures, saved.gestures);
    EXPECT_EQ(loaded.key_assignments, saved.key_assignments);

    const std::string file = read_file_bytes(path);
    // The proxy password contains "secret", so finding that word in the file would mean it was
    // written in plain text.
    EXPECT_EQ(file.find("secret"), std::string::npos) << "the password is stored protected";
    EXPECT_EQ(log.find("secret"), std::string::npos) << "and never logged";
    // user_name is written with two spaces before value. The blank in the name becomes a %SP%
    // token, while the other bytes are written unchanged.
    EXPECT_NE(file.find("<user_name  value=\"" +
                        std::string("\x8E\x52\x93\x63%SP%\x91\xBE\x98\x59\x83\x5F\x95\x5C") + "\"/>\r\n"),
              std::string::npos)
        << "Shift_JIS bytes are written as they are";
    // The server address uses XML entities for &, " and <, not the setting-text tokens that titles
    // use.
    EXPECT_NE(file.find("\t\t<server_addr  value=\"share&amp;&quot;host&quot;&lt;x&gt;\"/>\r\n"),
              std::string::npos);
}

TEST_F(SettingsRoundTrip, TitlesAreWrittenWithTokensOnly) {
    AppSettings s;
    // The title holds an apostrophe, quotes, an ampersand and a double space, which all need
    // tokens.
    s.closed_tabs = {{"It's \"A & B\"  here", "http://x/"}};
    PasswordProtector p = protector();
    ASSERT_TRUE(SaveSettings(path, s, p));
    const std::string file = read_file_bytes(path);
    // Each of those characters becomes a token, so the title attribute carries no XML entity at
    // all.
    EXPECT_NE(
        file.find(
            "\t\t<tab title=\"It%SQ%s%SP%%DQ%A%SP%%AND%%SP%B%DQ%%SP%%SP%here\" url=\"http://x/\"/>\r\n"),
        std::string::npos)
        << file;
    AppSettings back;
    ASSERT_TRUE(LoadSettings(path, back, p));
    EXPECT_EQ(back.closed_tabs, s.closed_tabs);
}

TEST_F(SettingsRoundTrip, APlainPasswordIsWrittenProtectedNextTime) {
    // The file holds the proxy password as text that is not protected data, so it loads as a plain
    // password.
    write_file_bytes(path,
                     "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<pelko>\r\n\t<option>\r\n"
                     "\t\t<proxy_pw value=\"plainsecret\"/>\r\n\t</option>\r\n</pelko>\r\n");
    AppSettings s;
    PasswordProtector p = protector();
    ASSERT_TRUE(LoadSettings(path, s, p));
    EXPECT_EQ(s.proxy_password, "plainsecret");
    ASSERT_TRUE(SaveSettings(path, s, p));
    const std::string file = read_file_bytes(path);
    // After the save, the plain text must be gone from the file.
    EXPECT_EQ(file.find("plainsecret"), std::string::npos);
    std::size_t at = file.find("\t\t<proxy_pw value=\"");
    ASSERT_NE(at, std::string::npos);
    // Offset 19 is the first character of the value: two tabs plus the 17 characters of <proxy_pw
    // value=" come to 19. A quote there would mean the value was written empty.
    EXPECT_NE(file[at + 19], '"') << "not empty";
    AppSettings again;
    PasswordProtector next_run = protector();
    // A new protector over the same key must open what the first one wrote.
    ASSERT_TRUE(LoadSettings(path, again, next_run));
    EXPECT_EQ(again.proxy_password, "plainsecret");
    EXPECT_EQ(log.find("plainsecret"), std::string::npos);
}

TEST_F(SettingsRoundTrip, ElementsInAnyOrderWithStrangeSpacingReadAllTheSame) {
    // The file uses LF-only line ends, attributes in reverse order with extra spaces, a comment,
    // an unknown child inside a known group, and a known child name inside an unknown group. None
    // of this may change what is read.
    write_file_bytes(
        path,
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n"
        "<pelko>\n"
        "  <key><command func=\"3\"   key=\"F5\"/></key>\n"
        "  <!-- hand edited -->\n"
        "  <option><openlast value=\"0\"/><extra/><server_port value=\"1\"/></option>\n"
        "  <unknown><site value=\"x\"/></unknown>\n"
        "  <window><memobar value=\"1\"/><rect bottom=\"4\" right=\"3\" top=\"2\" left=\"1\"/></window>\n"
        "</pelko>\n");
    AppSettings s;
    PasswordProtector p = protector();
    ASSERT_TRUE(LoadSettings(path, s, p));
    // Defaults with only the five values the file sets, so the unknown group's site must not have
    // become an open tab.
    AppSettings expected;
    expected.key_assignments = {{"F5", 3}};
    expected.open_last = false;
    expected.server_port = 1;
    expected.memo_bar = true;
    expected.window_rect = {1, 2, 3, 4};
    EXPECT_TRUE(s == expected);
}
