/*
 * Tests reading and writing the settings file. A fixture owns a temporary folder, a password
 * protector whose key file lives in that folder, and a capture of debug log lines. Loading fills
 * an AppSettings record in place: groups that are present replace or append to their fields,
 * absent ones leave fields as they were, and values that do not parse fall back according to their
 * type. An unreadable file resets the record to defaults and logs one line. Saving is checked byte
 * for byte against a fixture file, for what the clearing flags leave out, and for leaving the old
 * file in place when writing fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/settings/KeyFileStore.h"
#include "browser/settings/SettingsFile.h"
#include "foundation/stream/DebugLog.h"
#include "support/TempDir.h"

using namespace pelko;
using testing_support::read_file_bytes;
using testing_support::TempDir;
using testing_support::write_file_bytes;

namespace {

// The declaration line the written file starts with, ended by CRLF. load_body places it before the
// root it builds.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n";

class SettingsFile : public ::testing::Test {
protected:
    // The protector is initialised in the constructor list using dir. That works because dir is
    // declared before protector and so is constructed first.
    SettingsFile() : protector(std::make_unique<KeyFileStore>(dir.file(KeyFileStore::kFileName))) {
        // Every debug log line written during a test is collected, so tests can pin exact messages
        // or require none.
        tarn::dlog().set_capture([this](const std::string& line) { log.push_back(line); });
    }
    ~SettingsFile() override { tarn::dlog().set_capture({}); }

    // Loads `body` (the root's content) into a default record.
    AppSettings load_body(const std::string& body) {
        // The root's tags end in CRLF, while the body supplies its own line ends, so tests can mix
        // in LF-only lines.
        write_file_bytes(path, kHeader + "<pelko>\r\n" + body + "</pelko>\r\n");
        AppSettings s;
        // EXPECT is used rather than ASSERT, because gtest's ASSERT macros only work in functions
        // that return void. A failed load still returns the record.
        EXPECT_TRUE(LoadSettings(path, s, protector));
        return s;
    }
    std::string save(const AppSettings& s) {
        EXPECT_TRUE(SaveSettings(path, s, protector));
        return read_file_bytes(path);
    }

    TempDir dir;
    // dir is declared above path, so the folder exists before its file name is formed here.
    std::string path = dir.file(kSettingsFileName);
    PasswordProtector protector;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(SettingsFile, DefaultSaveMatchesTheFixtureByteForByte) {
    // SETTINGS_TEST_DATA names the test data folder given by the build. An empty read means the
    // fixture is missing, and the ASSERT stops the comparison from passing vacuously.
    const std::string golden = read_file_bytes(SETTINGS_TEST_DATA "/default-pelkosetting.xml");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(save(AppSettings{}), golden);
    AppSettings back;
    // The gesture list starts empty, so the equality below holds only if the load fills it with
    // the same gestures and index as the defaults.
    back.gestures.clear();
    ASSERT_TRUE(LoadSettings(path, back, protector));
    EXPECT_TRUE(back == AppSettings{}) << "the LF-only lines read like the others";
}

TEST_F(SettingsFile, RootOnlyGivesDefaultsAndTheBuiltInGestures) {
    AppSettings s = load_body("");
    // A root with no children must leave every field at its default and log nothing.
    EXPECT_TRUE(s == AppSettings{});
    EXPECT_EQ(s.gestures.size(), 6u);
    EXPECT_TRUE(log.empty());

    write_file_bytes(path, "<other/>");  // the root's name is not checked
    EXPECT_TRUE(LoadSettings(path, s, protector));
    EXPECT_TRUE(s == AppSettings{});
}

TEST_F(SettingsFile, UnreadableFilesLeaveDefaultsAndSaySo) {
    for (const std::string& bytes :
         {std::string(), kHeader + "<pelko>\r\n\t<window>\r\n\t\t<width value=\"1"}) {
        write_file_bytes(path, bytes);
        AppSettings s;
        // Starting with no gestures and an index rebuilt over none shows that a failed load
        // restores both the list and its index, not just the plain fields.
        s.gestures.clear();
        s.rebuild_gesture_index();
        log.clear();
        EXPECT_FALSE(LoadSettings(path, s, protector));
        EXPECT_TRUE(s == AppSettings{}) << "built-in gestures and their index are back";
        EXPECT_EQ(log, std::vector<std::string>{"Failed to Load Setting\n"});
    }
    AppSettings s;
    // A file that does not exist also makes the load fail. Its log line is not checked here.
    EXPECT_FALSE(LoadSettings(dir.file("absent.xml"), s, protector));
}

TEST_F(SettingsFile, AnEmptyMouseGroupMeansNoGestures) {
    // A mouse group that is present but empty leaves no gestures, even though the record started
    // with the defaults.
    AppSettings s = load_body("\t<mouse>\r\n\t</mouse>\r\n");
    EXPECT_TRUE(s.gestures.empty());
    EXPECT_EQ(s.gesture_index.find("\x81\xAB"), -1);
    EXPECT_EQ(s.rocker_left_right, 2) << "missing rocker lines keep their defaults";

    s = load_body(
        "\t<mouse>\n\t\t<command_lr func=\"7\"/>\n\t\t<command gesture=\"\x81\xAA\" func=\"9\"/>\n"
        "\t</mouse>\r\n\t<mouse><command gesture=\"\x81\xAB\" func=\"4\"/></mouse>\r\n");
    ASSERT_EQ(s.gestures.size(), 2u) << "every mouse group appends";
    EXPECT_EQ(s.rocker_left_right, 7);
    EXPECT_EQ(s.gesture_index.find("\x81\xAB"), 1);
}

TEST_F(SettingsFile, ValuesAreReadAsTheirTypeAllows) {
    // Each line below feeds a malformed or unusual value to one field. The checks that follow pin
    // how each type falls back.
    AppSettings s = load_body(
        "\t<option>\r\n"
        "\t\t<proxy_index value=\"12abc\"/>\r\n"
        "\t\t<check_time value=\"letters\"/>\r\n"
        "\t\t<server_port/>\r\n"
        "\t\t<blockpopup value=\"-3\"/>\r\n"
        "\t\t<securityflag value=\"none\"/>\r\n"
        "\t\t<proxy_setting value=\"9\"/>\r\n"
        "\t\t<unknown value=\"1\"/>\r\n"
        "\t</option>\r\n"
        "\t<window><fontsize value=\"99\"/><width value=\"99999999999\"/></window>\r\n"
        "\t<lastopen>\r\n"
        "\t\t<site value=\"http://a%D%jp/\" reload=\"soon\">\r\n\t\t\t<log url=\"u\"/>\r\n\t\t</site>\r\n"
        "\t\t<notasite value=\"x\"/>\r\n"
        "\t</lastopen>\r\n");
    EXPECT_EQ(s.proxy_index, 12) << "leading digits count";
    EXPECT_EQ(s.message_check_seconds, 0) << "text that is no number is 0";
    EXPECT_EQ(s.server_port, 0) << "a missing attribute reads empty";
    EXPECT_TRUE(s.block_popups) << "any non-zero number is on";
    EXPECT_EQ(s.security_flags, 112u) << "security flags keep their value unless a number is given";
    EXPECT_EQ(s.proxy_mode, 0) << "an unknown proxy mode falls back to the default";
    EXPECT_EQ(s.font_size, 2) << "an unknown text size falls back to the default";
    // A number too large for an int is clamped to 2147483647, the largest int, instead of being
    // treated as no number. Security flags behave differently below.
    EXPECT_EQ(s.page_width, 2147483647);
    ASSERT_EQ(s.open_tabs.size(), 1u);
    EXPECT_EQ(s.open_tabs[0].address, "http://a.jp/");
    EXPECT_FALSE(s.open_tabs[0].navigation_lock) << "a missing lock is off";
    EXPECT_EQ(s.open_tabs[0].reload_seconds, 0) << "letters turn reloading off";
    // The log child becomes a travel log entry with its address and an empty second string.
    EXPECT_EQ(s.open_tabs[0].travel_log, (std::vector<TravelLogEntry>{{"u", ""}}));

    // 4294967295 is the largest 32-bit unsigned value and is kept as given. One more is out of
    // range, so the field keeps its default of 112.
    s = load_body("\t<option><securityflag value=\"4294967295\"/></option>\r\n");
    EXPECT_EQ(s.security_flags, 4294967295u);
    s = load_body("\t<option><securityflag value=\"4294967296\"/></option>\r\n");
    EXPECT_EQ(s.security_flags, 112u) << "out of range is no number";
}

TEST_F(SettingsFile, ListGroupsReplaceTheirListsAndKeysAppend) {
    AppSettings s;
    // Each list starts with a stale entry, which lets the test tell a group that replaces its list
    // from one that appends.
    s.open_tabs = {{"old", false, 0, {}}};
    s.private_area = {"old"};
    s.proxy_list = {"old:1"};
    s.closed_tabs = {{"old", "old"}};
    s.key_assignments = {{"F5", 4}};
    write_file_bytes(path,
                     kHeader +
                         "<pelko>\r\n\t<key>\r\n\t\t<command key=\"CTRL + W\" func=\"0\"/>\r\n\t</key>\r\n"
                         "\t<lastopen/>\r\n\t<lastclose/>\r\n\t<private/>\r\n\t<proxy>\r\n"
                         "\t\t<server value=\"p%D%example:8080\"/>\r\n\t</proxy>\r\n</pelko>\r\n");
    ASSERT_TRUE(LoadSettings(path, s, protector));
    EXPECT_TRUE(s.open_tabs.empty());
    EXPECT_TRUE(s.closed_tabs.empty());
    EXPECT_TRUE(s.private_area.empty());
    EXPECT_EQ(s.proxy_list, std::vector<std::string>{"p.example:8080"});
    // The key group appends, so the existing F5 assignment stays first and the loaded one follows
    // it.
    EXPECT_EQ(s.key_assignments, (std::vector<KeyAssignment>{{"F5", 4}, {"CTRL + W", 0}}));
}

TEST_F(SettingsFile, ClearingFlagsLeaveOutClosedTabsAndBackHistory) {
    AppSettings s;
    // This open tab has a lock, a 30-second reload and one back-history entry. The clearing flags
    // should drop only that history.
    s.open_tabs = {{"http://a/", true, 30, {{"http://b/", "B"}}}};
    s.closed_tabs = {{"C", "http://c/"}};
    s.clear_closed_tabs_at_exit = true;
    s.clear_history_at_exit = true;
    std::string file = save(s);
    EXPECT_EQ(file.find("lastclose"), std::string::npos);
    EXPECT_EQ(file.find("<log"), std::string::npos);
    // The site line keeps its lock and reload attributes, and its closing tag follows on the next
    // line because no log children were written.
    EXPECT_NE(file.find("\t\t<site value=\"http://a/\" lock=\"1\" reload=\"30\">\r\n\t\t</site>\r\n"),
              std::string::npos);

    AppSettings back;
    // The saved file has no lastclose element, so this stale entry must survive the load
    // untouched.
    back.closed_tabs = {{"stale", "stale"}};
    ASSERT_TRUE(LoadSettings(path, back, protector));
    EXPECT_EQ(back.closed_tabs.size(), 1u) << "no lastclose element: the list is left alone";
    // The tab comes back with an empty travel log, because none was written.
    EXPECT_EQ(back.open_tabs, (std::vector<TabSession>{{"http://a/", true, 30, {}}}));
}

TEST_F(SettingsFile, AFailedSaveKeepsTheOldFile) {
    write_file_bytes(path, "old settings");
    AppSettings s;
    // The target folder does not exist, so nothing can be written. The existing settings file
    // elsewhere in the folder is untouched.
    EXPECT_FALSE(SaveSettings(dir.file("no-such-folder/pelkosetting.xml"), s, protector));
    EXPECT_EQ(log, std::vector<std::string>{"Failed to Save Setting\n"});
    std::filesystem::create_directory(dir.file("taken"));
    // A folder already sits at the target name, so the final rename cannot replace it.
    EXPECT_FALSE(SaveSettings(dir.file("taken"), s, protector)) << "the rename cannot replace a folder";
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
    EXPECT_EQ(read_file_bytes(path), "old settings");
    // Only the settings file and the "taken" folder remain, so neither failed save left a
    // temporary file. No key file appears because the default proxy password is empty.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "no temporary file is left behind";
}
